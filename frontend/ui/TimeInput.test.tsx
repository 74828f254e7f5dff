import { useState } from "react";
import { describe, expect, test, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { TimeInput } from "./TimeInput";
import { INVALID_TIME_MESSAGE, maskTimeText, reportOfTime } from "./timeText";

const field = () => screen.getByPlaceholderText<HTMLInputElement>("HH:MM");
/** What a form read by field names gets. */
const formValue = () => new FormData(screen.getByRole<HTMLFormElement>("form")).get("heure");

/** An owner that keeps what the field reports, as the forms do. */
function Owner({ initial = "", report }: { initial?: string; report: (time: string) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <form aria-label="f">
      <TimeInput
        name="heure"
        value={value}
        onChange={(time) => {
          report(time);
          setValue(time);
        }}
      />
    </form>
  );
}

describe("masking and reporting", () => {
  test.each([
    // typed, shown, reported
    ["1030", "10:30", "10:30"],
    ["10:30", "10:30", "10:30"],
    ["10h30", "10:30", "10:30"],
    ["10H30", "10:30", "10:30"],
    ["10.30", "10:30", "10:30"],
    ["9h05", "9:05", "09:05"],
    ["9:30", "9:30", "09:30"],
    ["930", "93:0", null],
    ["0800", "08:00", "08:00"],
    ["2359", "23:59", "23:59"],
    ["0000", "00:00", "00:00"],
    ["10 h 30", "10:30", "10:30"],
    ["103045", "10:30", "10:30"],
    ["10:3045", "10:30", "10:30"],
    ["2400", "24:00", null],
    ["1060", "10:60", null],
    ["103", "10:3", null],
    ["10:", "10:", null],
    [":30", ":30", null],
    ["ab", "", ""],
    ["", "", ""],
  ])("%j shows %j and reports %j", (typed, shown, reported) => {
    expect(maskTimeText(typed)).toBe(shown);
    expect(reportOfTime(maskTimeText(typed))).toBe(reported);
  });
});

describe("TimeInput", () => {
  test("keys one by one give 10:30 for 1030, reported once complete", async () => {
    const report = vi.fn();
    render(<Owner report={report} />);
    const shown: string[] = [];
    for (const key of "1030") {
      await userEvent.type(field(), key);
      shown.push(field().value);
    }
    expect(shown).toEqual(["1", "10", "10:3", "10:30"]);
    expect(report.mock.calls).toEqual([["10:30"]]);
    expect(formValue()).toBe("10:30");
  });

  test("a typed separator can be deleted and typed again", async () => {
    const report = vi.fn();
    render(<Owner report={report} />);
    await userEvent.type(field(), "10h");
    expect(field().value).toBe("10:");
    await userEvent.type(field(), "{backspace}");
    expect(field().value).toBe("10");
    await userEvent.type(field(), "h45");
    expect(field().value).toBe("10:45");
    expect(report.mock.calls).toEqual([["10:45"]]);
  });

  test("starts from its value; clearing reports an empty text; 9:30 shows 09:30 at once", async () => {
    const report = vi.fn();
    render(<Owner initial="08:00" report={report} />);
    expect(field().value).toBe("08:00");
    expect(formValue()).toBe("08:00");
    await userEvent.clear(field());
    expect(report.mock.calls).toEqual([[""]]);
    expect(formValue()).toBe("");
    await userEvent.type(field(), "9:3");
    expect(field().value).toBe("9:3");
    await userEvent.type(field(), "0");
    expect(field().value).toBe("09:30");
    expect(report.mock.calls).toEqual([[""], ["09:30"]]);
    // The same time typed again in another form reads as stored.
    await userEvent.type(field(), "9h30", { initialSelectionStart: 0, initialSelectionEnd: 5 });
    expect(formValue()).toBe("09:30");
  });

  test("a text that is no time stops the form with its message and keeps the last time", async () => {
    const report = vi.fn();
    render(<Owner initial="08:00" report={report} />);
    await userEvent.type(field(), "2500", { initialSelectionStart: 0, initialSelectionEnd: 5 });
    expect(field().value).toBe("25:00");
    expect(field().validationMessage).toBe(INVALID_TIME_MESSAGE);
    expect(screen.getByRole<HTMLFormElement>("form").checkValidity()).toBe(false);
    // Said in the message dialog, not in the web view's own prompt.
    expect(document.querySelector(".important-dialog-message")?.textContent).toBe(INVALID_TIME_MESSAGE);
    await userEvent.keyboard("{Enter}");
    expect(field()).toHaveFocus();
    await userEvent.type(field(), "1415", { initialSelectionStart: 0, initialSelectionEnd: 5 });
    expect(field().validationMessage).toBe("");
    expect(screen.getByRole<HTMLFormElement>("form").checkValidity()).toBe(true);
    expect(report.mock.calls).toEqual([["14:15"]]);
  });

  test("an owner's new value replaces what was typed", () => {
    const { rerender } = render(<TimeInput value="08:00" />);
    expect(field().value).toBe("08:00");
    rerender(<TimeInput value="17:20" />);
    expect(field().value).toBe("17:20");
    rerender(<TimeInput value="pas une heure" />);
    expect(field().value).toBe("");
  });
});
