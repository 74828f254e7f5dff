import { fileURLToPath } from "node:url";
import { defineConfig, type EnvironmentOptions } from "vite";

// The shell's page scripts, each bundled into one classic script (WebKit
// injects them as user scripts at document start, where no module may be),
// that the host embeds from build/page-scripts/.
const SCRIPTS = {
  page_library: "src/shell/gtk/webkitLibrary.ts",
  webkit_relay: "src/shell/gtk/webkitRelay.ts",
};
type Script = keyof typeof SCRIPTS;

const script = (name: Script): EnvironmentOptions => ({
  consumer: "client",
  build: {
    outDir: "build/page-scripts",
    emptyOutDir: false,
    copyPublicDir: false,
    // As written: the web view is the one that runs them.
    target: "esnext",
    minify: false,
    rolldownOptions: { output: { strict: true } },
    // No name is ever defined: an entry exports nothing.
    lib: { entry: fileURLToPath(new URL(SCRIPTS[name], import.meta.url)), name, formats: ["iife"], fileName: () => `${name}.js` },
  },
});

export default defineConfig({
  // Quiet but for warnings: it runs within the UI's build.
  logLevel: "warn",
  publicDir: false,
  environments: { page_library: script("page_library"), webkit_relay: script("webkit_relay") },
  builder: {
    async buildApp(builder) {
      for (const name of Object.keys(SCRIPTS)) await builder.build(builder.environments[name]);
    },
  },
});
