// Shared by the store's tests and the data layer's benchmark.
import { saveText, type SaveText } from "./serialize";
import { storeState } from "./store";

/** The whole text of a save's pieces, joined. */
export const wholeText = async (text: SaveText): Promise<string> => (await text.texts(text.ids.keys())).join("");

/** The compact JSON text of the held state, as a save builds it (host mode only). */
export async function heldStateText(): Promise<string> {
  const state = storeState();
  if (state.mode.kind !== "hostHeld") throw new Error("the store holds no host document");
  const { held, users, session } = state.mode;
  return wholeText(await saveText(state.texts, held, users, session));
}
