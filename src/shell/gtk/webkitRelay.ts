// The relay's WebKit half: the post to the host's script message handler,
// which the back end registers in the relay's script world only
// (bridge.cpp), so that no script of the page can reach it.
import { startRelay } from "../page/relay";
import type { HostAnswer, HostMessage } from "../page/protocol";
import { messageHandler } from "./webkitNames.json";

interface ScriptMessageHandler {
  postMessage(message: HostMessage): Promise<HostAnswer>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Partial<Record<string, ScriptMessageHandler>> };
  }
}

const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[messageHandler];
if (handler) startRelay((message) => handler.postMessage(message));
