import { Search } from "lucide-react";

export type SearchFieldProps = {
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  /** The field's width, e.g. "w-full sm:w-80". */
  className?: string;
};

/** The instant search of the lists: a text field with its search icon inside at the left. */
export function SearchField({ value, onChange, placeholder, className = "" }: SearchFieldProps) {
  return (
    <div className={`relative ${className}`.trim()}>
      <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-muted" />
      <input
        type="text"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder={placeholder}
        className="input-dark pl-9"
      />
    </div>
  );
}
