import { useId, useState, type ChangeEvent } from "react";
import { dateRefusal, displayOfIso, maskDateText, reportOfMasked } from "./dateText";
import { useFieldRefusal } from "./fieldRefusal";
import { fieldLabel } from "./styles";

/** What the field expects: its description, or its name where no label shows (a filter). */
const FORMAT = "Date au format JJ/MM/AAAA";

export type DateInputProps = {
  /** When given, a hidden field of that name carries the ISO value for forms read by name. */
  name?: string;
  /** An ISO date (YYYY-MM-DD) or empty. */
  value?: string;
  /** Receives a valid ISO date within the years, or "" when the field is cleared. */
  onChange?: (iso: string) => void;
  minYear?: number;
  maxYear?: number;
  required?: boolean;
  className?: string;
  disabled?: boolean;
  /** Whether the empty field shows the "JJ/MM/AAAA" placeholder. */
  includeEmpty?: boolean;
  /**
   * The label shown above the field (field-label style) and tied to it: the
   * field's name for screen readers and voice control, and in its refusals.
   * Without one the field is named by its format.
   */
  label?: string;
  /** How a refusal names the field, where the label alone would not tell which date of the form it is. */
  refusalName?: string;
};

/**
 * A day/month/year text field that reports only complete, real dates.
 *
 * It also keeps a form from taking a date it has not reported: while its text
 * is incomplete, names no real day, lies outside the years, or is empty in a
 * required field, the form's submission stops (the web view's own validation,
 * so the form's submit handler does not run and nothing is stored) and the
 * message dialog says why, naming the field by `label` (or `refusalName`).
 * A form gets this by giving each date field its label, which the field
 * shows, and nothing else:
 *
 *   <DateInput name="dateNaissance" label="Date de naissance" value={...} onChange={...} {...BIRTH_YEARS} />
 *
 * (the form must not set `noValidate`). Outside a form the field only shows
 * and reports.
 */
export function DateInput({
  name,
  value,
  onChange,
  minYear,
  maxYear,
  required,
  className = "",
  disabled,
  includeEmpty = true,
  label,
  refusalName = label ?? "Date",
}: DateInputProps) {
  const id = useId();
  const formatId = `${id}-format`;
  const labelled = label !== undefined;
  const [text, setText] = useState(() => displayOfIso(value));
  // The shown text follows `value` whenever it changes, replacing what was typed.
  const [shownValue, setShownValue] = useState(value);
  if (shownValue !== value) {
    setShownValue(value);
    setText(displayOfIso(value));
  }

  const refusal = useFieldRefusal(dateRefusal(text, { label: refusalName, minYear, maxYear, required }));

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const masked = maskDateText(event.target.value);
    setText(masked);
    const report = reportOfMasked(masked, minYear, maxYear);
    if (report !== null) onChange?.(report);
  };

  return (
    <div className={className}>
      {labelled && (
        <label htmlFor={id} className={fieldLabel}>
          {label}
        </label>
      )}
      {name !== undefined && <input type="hidden" name={name} value={value ?? ""} />}
      <input
        {...refusal}
        id={id}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        maxLength={10}
        placeholder={includeEmpty ? "JJ/MM/AAAA" : undefined}
        aria-label={labelled ? undefined : FORMAT}
        aria-describedby={labelled ? formatId : undefined}
        pattern="[0-9]{2}/[0-9]{2}/[0-9]{4}"
        required={required}
        disabled={disabled}
        className="input-dark w-full"
        value={text}
        onChange={handleChange}
      />
      {labelled && (
        <span id={formatId} hidden>
          {FORMAT}
        </span>
      )}
    </div>
  );
}
