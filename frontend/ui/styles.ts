// The label above nearly every form field: its own line, 10 px, upper case,
// bold, muted, 0.25rem above the field.
export const fieldLabel = "mb-1 block text-[10px] font-bold uppercase text-muted";
