import { useState } from "react";
import { describe, expect, test, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { DateInput, type DateInputProps } from "./DateInput";
import { maskDateText, reportOfMasked } from "./dateText";

const field = () => screen.getByLabelText("Date au format JJ/MM/AAAA") as HTMLInputElement;

/** An owner that keeps what the field reports, as the forms do. */
function Owner(props: Partial<DateInputProps> & { report: (iso: string) => void }) {
  const [value, setValue] = useState(props.value ?? "");
  return (
    <form aria-label="f">
      <DateInput
        {...props}
        value={value}
        onChange={(iso) => {
          props.report(iso);
          setValue(iso);
        }}
      />
    </form>
  );
}

describe("typing", () => {
  test("digits one by one are masked and only the complete date is reported", async () => {
    const report = vi.fn();
    render(<Owner report={report} />);
    const shown: string[] = [];
    for (const digit of "12032025") {
      await userEvent.type(field(), digit);
      shown.push(field().value);
      if (digit !== "5") expect(report).not.toHaveBeenCalled();
    }
    expect(shown).toEqual(["1", "12", "12/0", "12/03", "12/03/2", "12/03/20", "12/03/202", "12/03/2025"]);
    expect(report.mock.calls).toEqual([["2025-03-12"]]);
  });

  test("letters vanish and an eleventh character cannot be typed", async () => {
    const report = vi.fn();
    render(<Owner report={report} />);
    await userEvent.type(field(), "1ab2/0 x3");
    expect(field().value).toBe("12/03");
    await userEvent.type(field(), "2025");
    await userEvent.type(field(), "7");
    expect(field().value).toBe("12/03/2025");
    expect(report.mock.calls).toEqual([["2025-03-12"]]);
  });

  test("pasted ISO text keeps its eight digits as day, month and year and is not reported", async () => {
    const report = vi.fn();
    render(<Owner report={report} />);
    await userEvent.click(field());
    await userEvent.paste("2025-03-12");
    expect(field().value).toBe("20/25/0312");
    expect(report).not.toHaveBeenCalled();
  });

  test("deleting a digit keeps the reported date; clearing reports an empty text", async () => {
    const report = vi.fn();
    render(<Owner report={report} value="2025-03-12" name="date" />);
    const hidden = () => document.querySelector<HTMLInputElement>('input[type="hidden"][name="date"]')!;
    expect(field().value).toBe("12/03/2025");
    await userEvent.type(field(), "{backspace}");
    expect(field().value).toBe("12/03/202");
    expect(report).not.toHaveBeenCalled();
    expect(hidden().value).toBe("2025-03-12");
    await userEvent.clear(field());
    expect(report.mock.calls).toEqual([[""]]);
    expect(hidden().value).toBe("");
  });
});

describe("reported dates", () => {
  test.each([
    ["31/02/2025", undefined, undefined, null],
    ["29/02/2028", undefined, undefined, "2028-02-29"],
    ["29/02/2027", undefined, undefined, null],
    ["29/02/2000", undefined, undefined, "2000-02-29"],
    ["29/02/1900", undefined, undefined, null],
    ["31/04/2025", undefined, undefined, null],
    ["30/04/2025", undefined, undefined, "2025-04-30"],
    ["00/01/2025", undefined, undefined, null],
    ["01/00/2025", undefined, undefined, null],
    ["01/13/2025", undefined, undefined, null],
    ["01/01/2024", 2025, 2060, null],
    ["01/01/2061", 2025, 2060, null],
    ["01/01/2025", 2025, 2060, "2025-01-01"],
    ["31/12/2060", 2025, 2060, "2060-12-31"],
    ["12/03/202", undefined, undefined, null],
    ["", 2025, 2060, ""],
  ])("%j within %s–%s reports %j", (masked, minYear, maxYear, expected) => {
    expect(reportOfMasked(masked, minYear, maxYear)).toBe(expected);
  });

  test.each([
    ["1", "1"],
    ["123", "12/3"],
    ["12/03/20251", "12/03/2025"],
    ["٣12", "12"],
    ["", ""],
  ])("mask of %j is %j", (text, masked) => {
    expect(maskDateText(text)).toBe(masked);
  });

  test("a year out of bounds is shown as typed but not reported", async () => {
    const report = vi.fn();
    render(<Owner report={report} minYear={2025} maxYear={2060} />);
    await userEvent.type(field(), "01012061");
    expect(field().value).toBe("01/01/2061");
    expect(report).not.toHaveBeenCalled();
  });
});

describe("display and field", () => {
  test.each([
    ["2025-03-12", "12/03/2025"],
    ["2025-99-77", "77/99/2025"],
    ["2025-3-12", ""],
    ["12/03/2025", ""],
    ["", ""],
    [undefined, ""],
  ])("value %j shows %j", (value, shown) => {
    render(<DateInput value={value} />);
    expect(field().value).toBe(shown);
  });

  test("a new value replaces what was typed", () => {
    const { rerender } = render(<DateInput value="2025-03-12" />);
    fireEvent.change(field(), { target: { value: "0101" } });
    expect(field().value).toBe("01/01");
    rerender(<DateInput value="2026-07-14" />);
    expect(field().value).toBe("14/07/2026");
  });

  test("carries its attributes; the hidden field exists only with a name", () => {
    const { container, rerender } = render(<DateInput className="wrap" required disabled />);
    const input = field();
    expect(container.firstElementChild).toHaveClass("wrap");
    expect(container.querySelector('input[type="hidden"]')).toBeNull();
    expect(input).toHaveAttribute("placeholder", "JJ/MM/AAAA");
    expect(input).toHaveAttribute("pattern", "[0-9]{2}/[0-9]{2}/[0-9]{4}");
    expect(input).toHaveAttribute("maxlength", "10");
    expect(input).toHaveAttribute("inputmode", "numeric");
    expect(input).toHaveAttribute("autocomplete", "off");
    expect(input).toHaveClass("input-dark", "w-full");
    expect(input).toBeRequired();
    expect(input).toBeDisabled();
    rerender(<DateInput includeEmpty={false} name="d" value="2025-01-02" />);
    expect(field()).not.toHaveAttribute("placeholder");
    const hidden = container.querySelector<HTMLInputElement>('input[type="hidden"]')!;
    expect([hidden.name, hidden.value, hidden.nextElementSibling]).toEqual(["d", "2025-01-02", field()]);
  });
});

test("the pattern holds the form back until the text is complete, real or not", async () => {
  render(<Owner report={() => {}} value="2025-03-12" />);
  const form = screen.getByRole("form") as HTMLFormElement;
  expect(form.checkValidity()).toBe(true);
  await userEvent.type(field(), "{backspace}");
  expect(form.checkValidity()).toBe(false);
  await userEvent.clear(field());
  await userEvent.type(field(), "31022025");
  expect(form.checkValidity()).toBe(true);
});
