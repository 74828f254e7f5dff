// The label above nearly every form field: its own line, 10 px, upper case,
// bold, muted, 0.25rem above the field.
export const fieldLabel = "mb-1 block text-[10px] font-bold uppercase text-muted";

// A patient's name in a table: its column keeps the room for a name of 30
// characters however narrow the window (the other columns give way first),
// and a longer name wraps onto more lines rather than being cut.
export const nameColumn = "w-68";
export const nameCell = "break-words whitespace-normal";
