import { useState } from "react";
import { describe, expect, test, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { DateInput, type DateInputProps } from "./DateInput";
import { dateRefusal, maskDateText, reportOfMasked } from "./dateText";
import { formText } from "./formText";
import { fieldLabel } from "./styles";

const field = () => screen.getByLabelText<HTMLInputElement>("Date au format JJ/MM/AAAA");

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

describe("its name", () => {
  test("each field of a form is named by its own label and described by the format", async () => {
    render(
      <form>
        <DateInput name="date" label="Date du bon" value="2025-03-12" />
        <DateInput name="dateLivraisonPrevue" label="Livraison prévue" />
        <DateInput label="Date d'expiration" refusalName="Médicament : date d'expiration" />
      </form>,
    );
    const fields = screen.getAllByRole("textbox");
    expect(fields).toHaveLength(3);
    ["Date du bon", "Livraison prévue", "Date d'expiration"].forEach((label, i) => {
      expect(fields[i]).toHaveAccessibleName(label);
      expect(fields[i]).toHaveAccessibleDescription("Date au format JJ/MM/AAAA");
    });
    expect(screen.getByText("Date du bon")).toHaveClass(...fieldLabel.split(" "));
    for (const format of screen.getAllByText("Date au format JJ/MM/AAAA")) expect(format).not.toBeVisible();
    // A click on the label puts the caret in its field, as for every other field.
    await userEvent.click(screen.getByText("Livraison prévue"));
    expect(fields[1]).toHaveFocus();
  });

  test("a field without a label, such as a filter, is named by its format", () => {
    render(<DateInput value="2025-03-12" />);
    const filter = screen.getByRole("textbox");
    expect(filter).toHaveAccessibleName("Date au format JJ/MM/AAAA");
    expect(filter).toHaveAccessibleDescription("");
    expect(screen.queryByText("Date au format JJ/MM/AAAA")).toBeNull();
  });

  test("a refusal names the field by its label, or by the name given for refusals", async () => {
    render(
      <form onSubmit={(e) => e.preventDefault()}>
        <DateInput label="Date" refusalName="Prochain rendez-vous : date" value="2025-02-31" />
        <button type="submit">ENREGISTRER</button>
      </form>,
    );
    await userEvent.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    expect(dialog()).toBe("Le champ « Prochain rendez-vous : date » indique une date qui n’existe pas : 31/02/2025.");
  });
});

/** A form read by field names, as the screens read theirs. */
function PlanningForm(props: { submitted: (date: string) => void; required?: boolean; second?: boolean }) {
  const [date, setDate] = useState("2025-03-12");
  const [other, setOther] = useState("2025-03-12");
  return (
    <form
      aria-label="f"
      onSubmit={(event) => {
        event.preventDefault();
        props.submitted(formText(new FormData(event.currentTarget), "date"));
      }}
    >
      <DateInput name="date" label="Date du rendez-vous" value={date} onChange={setDate} minYear={2025} maxYear={2060} required={props.required ?? true} />
      {props.second && <DateInput name="other" label="Prochain rendez-vous" value={other} onChange={setOther} minYear={2025} maxYear={2060} />}
      <button type="submit">ENREGISTRER</button>
    </form>
  );
}

const dialog = () => document.querySelector(".important-dialog-message")?.textContent ?? null;
const refused = (why: string) => `Le champ « Date du rendez-vous » ${why}`;
const planned = () => screen.getByLabelText<HTMLInputElement>("Date du rendez-vous");

describe("the form refusal", () => {
  test.each([
    ["type", "15082026", "2026-08-15", null],
    ["type", "29022028", "2028-02-29", null],
    ["type", "01012025", "2025-01-01", null],
    ["type", "31122060", "2060-12-31", null],
    ["type", "31022027", null, refused("indique une date qui n’existe pas : 31/02/2027.")],
    ["type", "29022027", null, refused("indique une date qui n’existe pas : 29/02/2027.")],
    ["type", "31042027", null, refused("indique une date qui n’existe pas : 31/04/2027.")],
    ["type", "00012027", null, refused("indique une date qui n’existe pas : 00/01/2027.")],
    ["type", "01132027", null, refused("indique une date qui n’existe pas : 01/13/2027.")],
    ["type", "01012024", null, refused("doit indiquer une année de 2025 à 2060 : 01/01/2024.")],
    ["type", "01012061", null, refused("doit indiquer une année de 2025 à 2060 : 01/01/2061.")],
    ["type", "3112206", null, refused("est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA).")],
    ["type", "1", null, refused("est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA).")],
    ["type", "", null, refused("est obligatoire : saisissez une date (JJ/MM/AAAA).")],
    ["paste", "12/03/2026", "2026-03-12", null],
    ["paste", "2025-03-12", null, refused("doit indiquer une année de 2025 à 2060 : 20/25/0312.")],
    ["paste", "le 1er mars", null, refused("est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA).")],
  ])("%s %j: submits %j, else says %j", async (how, input, submittedDate, refusal) => {
    const submitted = vi.fn();
    render(<PlanningForm submitted={submitted} />);
    await userEvent.clear(planned());
    if (how === "paste") {
      await userEvent.click(planned());
      await userEvent.paste(input);
    } else if (input) {
      await userEvent.type(planned(), input);
    }
    await userEvent.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    if (submittedDate) {
      expect(submitted.mock.calls).toEqual([[submittedDate]]);
      expect(dialog()).toBeNull();
    } else {
      expect(submitted).not.toHaveBeenCalled();
      expect(dialog()).toBe(refusal);
      // Dismissed, the message gives the keyboard back to the refused field.
      await userEvent.keyboard("{Enter}");
      expect(dialog()).toBeNull();
      expect(planned()).toHaveFocus();
    }
  });

  test("an emptied field that is not required submits the empty date", async () => {
    const submitted = vi.fn();
    render(<PlanningForm submitted={submitted} required={false} />);
    await userEvent.clear(planned());
    await userEvent.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    expect(submitted.mock.calls).toEqual([[""]]);
  });

  test("of two refused fields the first speaks, and a corrected form goes through", async () => {
    const submitted = vi.fn();
    render(<PlanningForm submitted={submitted} second />);
    const [first, second] = [planned(), screen.getByLabelText("Prochain rendez-vous")];
    await userEvent.clear(first);
    await userEvent.type(first, "010220");
    await userEvent.clear(second);
    await userEvent.type(second, "31022027");
    await userEvent.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    expect(dialog()).toBe(refused("est incomplet : saisissez le jour, le mois et l’année (JJ/MM/AAAA)."));
    await userEvent.keyboard("{Enter}");
    await userEvent.keyboard("26");
    expect(first).toHaveValue("01/02/2026");
    await userEvent.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    expect(dialog()).toBe("Le champ « Prochain rendez-vous » indique une date qui n’existe pas : 31/02/2027.");
    await userEvent.keyboard("{Escape}");
    expect(second).toHaveFocus();
    await userEvent.clear(second);
    await userEvent.type(second, "28022027");
    await userEvent.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    expect(submitted.mock.calls).toEqual([["2026-02-01"]]);
  });

  test("a stored value that names no real day is refused until it is corrected", async () => {
    const submitted = vi.fn();
    render(
      <form
        onSubmit={(e) => {
          e.preventDefault();
          submitted();
        }}
      >
        <DateInput value="2025-99-77" label="Date autorisation" />
        <button type="submit">ENREGISTRER</button>
      </form>,
    );
    expect(screen.getByLabelText("Date autorisation")).toHaveValue("77/99/2025");
    await userEvent.click(screen.getByRole("button", { name: "ENREGISTRER" }));
    expect(submitted).not.toHaveBeenCalled();
    expect(dialog()).toBe("Le champ « Date autorisation » indique une date qui n’existe pas : 77/99/2025.");
  });
});

test.each([
  [{ minYear: 1950, maxYear: 2060 }, "01/01/1949", "de 1950 à 2060"],
  [{ minYear: 1950 }, "01/01/1949", "à partir de 1950"],
  [{ maxYear: 2060 }, "01/01/2061", "jusqu’à 2060"],
])("the years %j refuse %j as %j", (years, shown, range) => {
  expect(dateRefusal(shown, { label: "D", ...years })).toBe(`Le champ « D » doit indiquer une année ${range} : ${shown}.`);
  expect(dateRefusal("01/01/2000", { label: "D", ...years, required: true })).toBe("");
});
