import { useState, type ChangeEvent } from "react";
import { useFieldRefusal } from "./fieldRefusal";
import { displayOfTime, INVALID_TIME_MESSAGE, maskTimeText, reportOfTime } from "./timeText";

export type TimeInputProps = {
  /** The field's name, for forms read by name: it then holds "HH:MM" or "". */
  name?: string;
  /** "HH:MM" (24-hour) or empty. */
  value?: string;
  /** Receives a real time as "HH:MM", or "" when the field is cleared. */
  onChange?: (time: string) => void;
  required?: boolean;
  disabled?: boolean;
  className?: string;
};

/**
 * A 24-hour time typed as text: 1030, 10:30 and 10h30 all give 10:30. It
 * stands in for the native time field, which some web views fill wrongly from
 * typed digits. A complete time is shown at once as "HH:MM", so the field
 * itself carries what it reports; a text that is no time (25:00, 10:3) stops
 * the enclosing form with its message in the message dialog, never a silent
 * value.
 */
export function TimeInput({ name, value, onChange, required, disabled, className = "" }: TimeInputProps) {
  const [text, setText] = useState(() => displayOfTime(value));
  // The shown text follows `value` whenever it changes, replacing what was typed.
  const [shownValue, setShownValue] = useState(value);
  if (shownValue !== value) {
    setShownValue(value);
    setText(displayOfTime(value));
  }

  const refusal = useFieldRefusal(reportOfTime(text) === null ? INVALID_TIME_MESSAGE : "");

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const masked = maskTimeText(event.target.value);
    const report = reportOfTime(masked);
    setText(report ?? masked);
    if (report !== null) onChange?.(report);
  };

  return (
    <input
      {...refusal}
      type="text"
      name={name}
      inputMode="numeric"
      autoComplete="off"
      placeholder="HH:MM"
      required={required}
      disabled={disabled}
      className={`input-dark w-full ${className}`.trim()}
      value={text}
      onChange={handleChange}
    />
  );
}
