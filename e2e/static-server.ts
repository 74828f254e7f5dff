import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";

import packaged from "../config/app.json" with { type: "json" };

/** The content security policy that the desktop host sends with every file it serves. */
export const CONTENT_SECURITY_POLICY = packaged.app.security.csp;

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
};

/** The file of the folder that the request names, else the page, else 404. */
async function answer(root: string, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const path = normalize(decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
  for (const candidate of [path, "/index.html"]) {
    try {
      const body = await readFile(join(root, candidate === "/" ? "/index.html" : candidate));
      res.writeHead(200, {
        "content-type": TYPES[extname(candidate)] ?? "text/html; charset=utf-8",
        "content-security-policy": CONTENT_SECURITY_POLICY,
      });
      res.end(body);
      return;
    } catch {
      // try the next candidate
    }
  }
  res.writeHead(404).end();
}

/** Serves a built UI folder like the host does: unknown paths answer with the page, under the host's policy. */
export function serveDist(root: string, port = 0): Promise<{ server: Server; url: string }> {
  const server = createServer((req, res) => void answer(root, req, res));
  return new Promise((resolve) => {
    server.listen(port, "127.0.0.1", () => {
      const address = server.address();
      const actual = typeof address === "object" && address ? address.port : port;
      resolve({ server, url: `http://127.0.0.1:${actual}` });
    });
  });
}
