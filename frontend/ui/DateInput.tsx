import { useState, type ChangeEvent } from "react";
import { dateRefusal, displayOfIso, maskDateText, reportOfMasked } from "./dateText";
import { useFieldRefusal } from "./fieldRefusal";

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
  /** The field's name for the person, as its label shows it: the refusal names it. */
  label?: string;
};

/**
 * A day/month/year text field that reports only complete, real dates.
 *
 * It also keeps a form from taking a date it has not reported: while its text
 * is incomplete, names no real day, lies outside the years, or is empty in a
 * required field, the form's submission stops (the web view's own validation,
 * so the form's submit handler does not run and nothing is stored) and the
 * message dialog says why, naming the field by `label`. A form gets this by
 * giving each date field its label, and nothing else:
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
  label = "Date",
}: DateInputProps) {
  const [text, setText] = useState(() => displayOfIso(value));
  // The shown text follows `value` whenever it changes, replacing what was typed.
  const [shownValue, setShownValue] = useState(value);
  if (shownValue !== value) {
    setShownValue(value);
    setText(displayOfIso(value));
  }

  const refusal = useFieldRefusal(dateRefusal(text, { label, minYear, maxYear, required }));

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const masked = maskDateText(event.target.value);
    setText(masked);
    const report = reportOfMasked(masked, minYear, maxYear);
    if (report !== null) onChange?.(report);
  };

  return (
    <div className={className}>
      {name !== undefined && <input type="hidden" name={name} value={value ?? ""} />}
      <input
        {...refusal}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        maxLength={10}
        placeholder={includeEmpty ? "JJ/MM/AAAA" : undefined}
        aria-label="Date au format JJ/MM/AAAA"
        pattern="[0-9]{2}/[0-9]{2}/[0-9]{4}"
        required={required}
        disabled={disabled}
        className="input-dark w-full"
        value={text}
        onChange={handleChange}
      />
    </div>
  );
}
