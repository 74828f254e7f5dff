/**
 * The text of a form's field by its name: "" when the form has none (a field
 * left out, or a file field, whose value is a file and no text).
 */
export function formText(fields: FormData, name: string): string {
  const value = fields.get(name);
  return typeof value === "string" ? value : "";
}
