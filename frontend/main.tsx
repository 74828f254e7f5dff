import "./index.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./app/AppRoot";
import { installPageInterface } from "./app/pageInterface";
import { installAlertOverride } from "./ui/ImportantDialog";

// Every alert raised anywhere from now on shows the in-page dialog and returns at once.
installAlertOverride();
installPageInterface();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
