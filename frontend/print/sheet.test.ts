import { afterEach, describe, expect, test, vi } from "vitest";
import type { ClinicSettings } from "../data/document/model";
import type { BlankPrescriptionRequest } from "./blankPrescription";
import { fakeImages, recordCanvases, type Drawn } from "./canvas.testkit";
import { drawBlankPrescription } from "./sheet";

afterEach(() => {
  vi.unstubAllGlobals();
});

const clinic: ClinicSettings = {
  cabinetNom: "Cabinet Fanantenana",
  responsable: "Dr. Quenvaro",
  telephone: "034 00 000 00",
  adresse: "Antananarivo, Madagascar",
  email: "cabinet@example.mg",
  nif: "NIF-1",
  stat: "STAT-1",
  autorisationNumero: "245/MSANP",
  autorisationDate: "2020-01-01",
  specialites: "Médecine générale",
  logo: "",
};

function request(paper: "A4" | "A5", changes: { clinic?: Partial<ClinicSettings>; patient?: Partial<BlankPrescriptionRequest["patient"]> } = {}): BlankPrescriptionRequest {
  return {
    filename: "ordonnance.pdf",
    paper,
    clinic: { ...clinic, ...changes.clinic },
    patient: { nom: "Nomeny Luc", age: 34, sexe: "M", adresse: "Lot II A 12 Ambohijatovo", ...changes.patient },
  };
}

async function draw(value: BlankPrescriptionRequest) {
  const { contexts, canvases } = recordCanvases();
  await drawBlankPrescription(value);
  return { drawn: contexts[0].drawn, texts: contexts[0].texts(), canvas: canvases[0] };
}

const text = (value: string, x: number, y: number, font: string, align: string): Drawn => ({
  op: "text", text: value, x, y, font, align, baseline: "alphabetic", style: "#000000",
});
const blackLine = (from: [number, number], to: [number, number]): Drawn => ({
  op: "line", from, to, style: "#000000", lineWidth: 0.8,
});

// Every step of the sheet, in order, with the values of the layout table.
const sheets: { paper: "A4" | "A5"; canvas: [number, number]; steps: Drawn[] }[] = [
  {
    paper: "A4",
    canvas: [1190, 1684],
    steps: [
      { op: "scale", x: 2, y: 2 },
      { op: "fillRect", x: 0, y: 0, width: 595, height: 842, style: "#ffffff", lineWidth: 1 },
      { op: "strokeRect", x: 16, y: 16, width: 563, height: 810, style: "#1f6f8b", lineWidth: 2 },
      text("CABINET FANANTENANA", 297.5, 42, 'bold 17px "Times New Roman"', "center"),
      text("Antananarivo, Madagascar - 034 00 000 00 - cabinet@example.mg", 297.5, 60, 'bold 11px "Times New Roman"', "center"),
      text("Autorisation N : 245/MSANP", 297.5, 76, 'bold 11px "Times New Roman"', "center"),
      blackLine([54, 92], [541, 92]),
      text("Noms : Nomeny Luc", 54, 134, 'bold 14px "Times New Roman"', "left"),
      text("Sexe : M", 54, 158, 'bold 14px "Times New Roman"', "left"),
      text("Age : 34", 368.9, 134, 'bold 14px "Times New Roman"', "left"),
      text("Adresse : Lot II A 12 Ambohijatovo", 54, 182, '11px "Times New Roman"', "left"),
      text("ORDONNANCE MEDICALE", 297.5, 220, 'bold 19px "Times New Roman"', "center"),
      blackLine([177.5, 225], [417.5, 225]),
      text("Nom, signature et cachet du médecin", 541, 752, 'bold 14px "Times New Roman"', "right"),
      text("Dr. Quenvaro", 541, 772, '12px "Times New Roman"', "right"),
    ],
  },
  {
    paper: "A5",
    canvas: [840, 1190],
    steps: [
      { op: "scale", x: 2, y: 2 },
      { op: "fillRect", x: 0, y: 0, width: 420, height: 595, style: "#ffffff", lineWidth: 1 },
      { op: "strokeRect", x: 16, y: 16, width: 388, height: 563, style: "#1f6f8b", lineWidth: 2 },
      text("CABINET FANANTENANA", 210, 42, 'bold 13px "Times New Roman"', "center"),
      text("Antananarivo, Madagascar - 034 00 000 00 - cabinet@example.mg", 210, 55, 'bold 8.5px "Times New Roman"', "center"),
      text("Autorisation N : 245/MSANP", 210, 68, 'bold 8.5px "Times New Roman"', "center"),
      blackLine([34, 82], [386, 82]),
      text("Noms : Nomeny Luc", 34, 105, 'bold 10.5px "Times New Roman"', "left"),
      text("Sexe : M", 34, 129, 'bold 10.5px "Times New Roman"', "left"),
      text("Age : 34", 260.4, 105, 'bold 10.5px "Times New Roman"', "left"),
      text("Adresse : Lot II A 12 Ambohijatovo", 34, 153, '8.5px "Times New Roman"', "left"),
      text("ORDONNANCE MEDICALE", 210, 164, 'bold 15px "Times New Roman"', "center"),
      blackLine([115, 169], [305, 169]),
      text("Nom, signature et cachet du médecin", 386, 533, 'bold 10.5px "Times New Roman"', "right"),
      text("Dr. Quenvaro", 386, 547, '9px "Times New Roman"', "right"),
    ],
  },
];

/** Coordinates to a hundredth: the age's place is 62 % of the width. */
const rounded = (items: Drawn[]) =>
  JSON.parse(JSON.stringify(items, (_key, value: unknown) => (typeof value === "number" ? Math.round(value * 100) / 100 : value))) as Drawn[];

describe.each(sheets)("the $paper sheet", ({ paper, canvas: [width, height], steps }) => {
  test("is drawn on a canvas at twice the paper size, every step at its place", async () => {
    const { drawn, canvas } = await draw(request(paper));
    expect([canvas.width, canvas.height]).toEqual([width, height]);
    expect(rounded(drawn)).toEqual(rounded(steps));
  });

  test("without contacts, authorisation, patient address or doctor, leaves those out and the rest in place", async () => {
    const { drawn } = await draw(
      request(paper, {
        clinic: { adresse: "", telephone: "", email: "", autorisationNumero: "", responsable: "" },
        patient: { adresse: "" },
      }),
    );
    const left = ["Antananarivo", "Autorisation", "Adresse", "Dr. Quenvaro"];
    const kept = steps.filter((step) => !(step.op === "text" && left.some((word) => step.text.startsWith(word))));
    expect(rounded(drawn)).toEqual(rounded(kept));
  });
});

describe("the texts of the sheet", () => {
  test.each([
    ["an empty practice name", { cabinetNom: "" }, "CABINET MEDICAL"],
    ["a practice name of blanks", { cabinetNom: "   " }, "CABINET MEDICAL"],
    ["a name in small letters", { cabinetNom: "clinique avotra" }, "CLINIQUE AVOTRA"],
  ])("%s heads the sheet as %s", async (_case, changes, heading) => {
    const { texts } = await draw(request("A4", { clinic: changes }));
    expect(texts[0]).toBe(heading);
  });

  // What is written on the contact line's baseline of A4.
  const contactLine = (drawn: Drawn[]) => drawn.flatMap((item) => (item.op === "text" && item.y === 60 ? [item.text] : []));
  test.each([
    ["the default address and telephone, no e-mail", { email: "" }, ["Antananarivo, Madagascar - 034 00 000 00"]],
    ["the e-mail alone", { adresse: "", telephone: "" }, ["cabinet@example.mg"]],
    ["address and e-mail", { telephone: "" }, ["Antananarivo, Madagascar - cabinet@example.mg"]],
    ["blanks for the telephone", { telephone: "  " }, ["Antananarivo, Madagascar - cabinet@example.mg"]],
    ["nothing", { adresse: "", telephone: "", email: "" }, []],
  ])("the contact line of %s", async (_case, changes, expected) => {
    const { drawn } = await draw(request("A4", { clinic: changes }));
    expect(contactLine(drawn)).toEqual(expected);
  });

  test.each([
    [{ age: 34 }, "Age : 34"],
    [{ age: 0 }, "Age : "],
    [{ age: "" }, "Age : "],
    [{ age: "7" }, "Age : 7"],
  ])("the age of %o reads %j, with no unit", async (patient, expected) => {
    const { texts } = await draw(request("A5", { patient }));
    expect(texts.filter((value) => value.startsWith("Age"))).toEqual([expected]);
  });

  test("an empty name leaves the label alone; the sex is the stored code", async () => {
    const { texts } = await draw(request("A4", { patient: { nom: "", sexe: "F" } }));
    expect(texts).toContain("Noms : ");
    expect(texts).toContain("Sexe : F");
  });

  test("a long value runs on along its line, neither cut nor wrapped", async () => {
    const address = "Lot " + "IVX ".repeat(60) + "Antananarivo";
    const { drawn } = await draw(request("A5", { patient: { adresse: address } }));
    expect(drawn.filter((item) => item.op === "text" && item.text.includes("IVX"))).toEqual([
      expect.objectContaining({ text: `Adresse : ${address}`, x: 34, y: 153 }),
    ]);
  });
});

describe("the logo", () => {
  test.each([
    ["a wide logo on A4 fits the width", "A4" as const, [200, 100], { x: 54, y: 26, width: 58, height: 29 }],
    ["a small square logo on A4 is enlarged to the box", "A4" as const, [20, 20], { x: 54, y: 26, width: 58, height: 58 }],
    ["a tall logo on A5 fits the height, not centred", "A5" as const, [50, 100], { x: 34, y: 26, width: 21, height: 42 }],
    ["a large square logo on A5 shrinks to the box", "A5" as const, [1000, 1000], { x: 34, y: 26, width: 42, height: 42 }],
  ])("%s", async (_case, paper, [width, height], place) => {
    const logo = fakeImages()(width, height);
    const { drawn } = await draw(request(paper, { clinic: { logo } }));
    // Drawn after the frame, before the practice name.
    expect(rounded([drawn[3]])).toEqual([{ op: "image", source: logo, ...place }]);
    expect(drawn.filter((item) => item.op === "image")).toHaveLength(1);
    expect(drawn.some((item) => item.op === "text" && item.text === "LOGO")).toBe(false);
  });

  test.each([
    ["A4" as const, { x: 54, box: 58, font: 'bold 9px "Arial"', label: [83, 58] }],
    ["A5" as const, { x: 34, box: 42, font: 'bold 7px "Arial"', label: [55, 50] }],
  ])("on %s, a logo that does not load gives the blue LOGO box and the rest of the sheet", async (paper, box) => {
    fakeImages();
    const { drawn } = await draw(request(paper, { clinic: { logo: "data:image/png;base64,cGFzIHVuZSBpbWFnZQ==" } }));
    expect(drawn.slice(3, 5)).toEqual([
      { op: "strokeRect", x: box.x, y: 26, width: box.box, height: box.box, style: "#1f6f8b", lineWidth: 2 },
      { op: "text", text: "LOGO", x: box.label[0], y: box.label[1], font: box.font, align: "center", baseline: "alphabetic", style: "#1f6f8b" },
    ]);
    const sheet = sheets.find((item) => item.paper === paper)!.steps;
    expect(rounded(drawn.slice(5))).toEqual(rounded(sheet.slice(3)));
  });

  test("an image without a size counts as one that cannot be drawn", async () => {
    const logo = fakeImages()(0, 0);
    const { drawn } = await draw(request("A4", { clinic: { logo } }));
    expect(drawn.filter((item) => item.op === "image")).toEqual([]);
    expect(drawn[4]).toMatchObject({ op: "text", text: "LOGO" });
  });

  test("an empty logo draws nothing at its place, not even the box", async () => {
    fakeImages();
    const { drawn } = await draw(request("A4"));
    expect(drawn.filter((item) => item.op === "image" || item.op === "strokeRect")).toHaveLength(1); // the frame
    expect(drawn.some((item) => item.op === "text" && item.text === "LOGO")).toBe(false);
  });
});

test("without a 2D context the drawing fails with the message for the user", async () => {
  await expect(drawBlankPrescription(request("A4"))).rejects.toThrow(new Error("Impossible de préparer le PDF ordonnance."));
});
