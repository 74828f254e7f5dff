// The colours of the dark, brown-accented look. index.css declares the same
// values as Tailwind theme colours (`bg-accent`, `text-gold`, ...) so markup
// and code that draws by hand share one palette.
export const palette = {
  page: "#2C2C2C",
  ink: "#F5F5F5",
  sidebar: "#3E2F26",
  sidebarRule: "#524135",
  navHover: "#4D3A2E",
  navActive: "#5D4637",
  userBox: "#2A1F19",
  panel: "#363636",
  panelHead: "#464646",
  field: "#2D2D2D",
  line: "#4D4D4D",
  lineDark: "#1A1A1A",
  accent: "#8B5E3C",
  accentShadow: "#5D3F28",
  /** Pressed-shadow of the secondary button. */
  lineShadow: "#2A2A2A",
  /** Pressed-shadows of the danger and success buttons. */
  dangerShadow: "#7F1D1D",
  successShadow: "#14532D",
  gold: "#D4A373",
  muted: "#A08573",
  /** The message dialog: the veil over the page, the card's shadow, the buttons' edge. */
  dialogVeil: "#000000B3",
  dialogShadow: "#00000073",
  dialogEdge: "#FFFFFF1F",
} as const;

export type PaletteRole = keyof typeof palette;
