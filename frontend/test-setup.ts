import "@testing-library/jest-dom/vitest";
import { afterEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";

// A wait ends when its condition holds; the bound is only there to end a test
// that can never pass, long after a loaded machine would have got there.
configure({ asyncUtilTimeout: 120_000 });

afterEach(() => {
  cleanup();
  localStorage.clear();
  document.getElementById("important-dialog-root")?.remove();
});
