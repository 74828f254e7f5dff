import { pbkdf2Sync } from "node:crypto";
import { describe, expect, test, vi } from "vitest";
import { normalizeIdentity } from "../document/rules";
import { constantTimeEqual, deriveSecret, legacyHashSecret, needsRehash, PBKDF2_ITERATIONS, verifySecret } from "./secrets";

/** The older accounts' hash written straight from its definition, in exact integers. */
function legacyReference(text: string): string {
  const joined = "sobrevanti-cudrexy::" + normalizeIdentity(text);
  let h = 0n;
  for (let i = 0; i < joined.length; i += 1) h = BigInt.asIntN(32, h * 31n + BigInt(joined.charCodeAt(i)));
  return "h" + (h < 0n ? -h : h).toString(36);
}

const STORED = /^pbkdf2-sha256\$(\d+)\$([A-Za-z0-9+/=]+)\$([A-Za-z0-9+/=]+)$/;
const parts = (stored: string) => {
  const [, iterations, salt, key] = STORED.exec(stored)!;
  return { iterations: Number(iterations), salt: Buffer.from(salt, "base64"), key: Buffer.from(key, "base64") };
};

describe("legacyHashSecret", () => {
  test.each(["", "a", "Secret Code", "  Mot De Passe ", "Élodie@2024", "ñ ß œ", "日本語のパスワード", "x".repeat(500)])(
    "%j follows the 31-multiplier definition",
    (text) => {
      expect(legacyHashSecret(text)).toBe(legacyReference(text));
    },
  );

  test("a hash ending at -2^31 writes the digits of 2^31", () => {
    expect(legacyReference("gl66cc谬@đ")).toBe("hzik0zk");
    expect(legacyHashSecret("gl66cc谬@đ")).toBe("hzik0zk");
  });

  test("case, decomposable accents and outer blanks do not count; inner blanks do", () => {
    expect(legacyHashSecret("  SÉCRET Code ")).toBe(legacyHashSecret("secret code"));
    expect(legacyHashSecret("secretcode")).not.toBe(legacyHashSecret("secret code"));
  });
});

describe("deriveSecret and verifySecret", () => {
  test("stores PBKDF2-HMAC-SHA-256 of the normalised text with a fresh 16-byte salt", async () => {
    const [first, second] = await Promise.all([deriveSecret(" Mot de Passe "), deriveSecret(" Mot de Passe ")]);
    for (const stored of [first, second]) {
      const { iterations, salt, key } = parts(stored);
      expect(iterations).toBe(PBKDF2_ITERATIONS);
      expect(iterations).toBeGreaterThanOrEqual(600_000);
      expect(salt).toHaveLength(16);
      expect(key).toEqual(pbkdf2Sync("mot de passe", salt, iterations, 32, "sha256"));
      // The text itself, blanks and all: no Base64 holds a blank, so a salt or
      // a key never holds it by chance (about one run in 250 held "mot").
      expect(stored.toLowerCase()).not.toContain("mot de passe");
    }
    expect(parts(first).salt).not.toEqual(parts(second).salt);
    expect(first).not.toBe(second);

    const checks = await Promise.all(
      ["MOT DE PASSE", "  mot de passé", "motdepasse", "mot  de passe"].map((text) => verifySecret(text, first)),
    );
    expect(checks).toEqual([true, true, false, false]);
  });

  test("without WebCrypto the same derivation runs in JavaScript and stays compatible", async () => {
    const real = globalThis.crypto;
    vi.stubGlobal("crypto", { getRandomValues: real.getRandomValues.bind(real) });
    let stored: string;
    try {
      expect(globalThis.crypto.subtle).toBeUndefined();
      stored = await deriveSecret("Repli");
    } finally {
      vi.unstubAllGlobals();
    }
    const { salt, key } = parts(stored);
    expect(key).toEqual(pbkdf2Sync("repli", salt, PBKDF2_ITERATIONS, 32, "sha256"));
    expect(await verifySecret("REPLI", stored)).toBe(true);
  });

  test("legacy hashes verify with the older rules", async () => {
    const stored = legacyHashSecret("Ancien Code");
    expect(await verifySecret(" ancien code ", stored)).toBe(true);
    expect(await verifySecret("ancien  code", stored)).toBe(false);
  });

  const salt = Buffer.alloc(16, 7).toString("base64");
  const key = pbkdf2Sync("x", Buffer.alloc(16, 7), 1000, 32, "sha256").toString("base64");
  test.each([
    ["not a text", 42],
    ["null", null],
    ["empty", ""],
    ["a bare h", "h"],
    ["upper-case legacy digits", legacyHashSecret("x").toUpperCase()],
    ["another scheme", `pbkdf2-sha1$1000$${salt}$${key}`],
    ["zero iterations", `pbkdf2-sha256$0$${salt}$${key}`],
    ["iterations not digits", `pbkdf2-sha256$1e3$${salt}$${key}`],
    ["absurd iterations", `pbkdf2-sha256$999999999$${salt}$${key}`],
    ["salt not Base64", `pbkdf2-sha256$1000$***$${key}`],
    ["empty key", `pbkdf2-sha256$1000$${salt}$`],
    ["a part too many", `pbkdf2-sha256$1000$${salt}$${key}$x`],
  ])("a malformed stored secret (%s) matches nothing", async (_, stored) => {
    expect(await verifySecret("x", stored)).toBe(false);
  });

  test("a well-formed text with its own iteration count verifies by that count", async () => {
    expect(await verifySecret(" X ", `pbkdf2-sha256$1000$${salt}$${key}`)).toBe(true);
    expect(await verifySecret("y", `pbkdf2-sha256$1000$${salt}$${key}`)).toBe(false);
  });
});

describe("needsRehash", () => {
  const key = Buffer.alloc(32, 1).toString("base64");
  test.each([
    [legacyHashSecret("x"), true],
    [`pbkdf2-sha256$1000$${Buffer.alloc(16).toString("base64")}$${key}`, true],
    [`pbkdf2-sha256$600000$${Buffer.alloc(8).toString("base64")}$${key}`, true],
    [`pbkdf2-sha256$600000$${Buffer.alloc(16).toString("base64")}$${key}`, false],
    [`pbkdf2-sha256$900000$${Buffer.alloc(16).toString("base64")}$${key}`, false],
  ])("%s → %s", (stored, expected) => {
    expect(needsRehash(stored)).toBe(expected);
  });
});

test.each([
  [[1, 2, 3], [1, 2, 3], true],
  [[1, 2, 3], [1, 2, 4], false],
  [[1, 2, 3], [1, 2], false],
  [[], [], true],
  [[0], [], false],
])("constantTimeEqual(%j, %j) is %s", (a, b, expected) => {
  expect(constantTimeEqual(Uint8Array.from(a), Uint8Array.from(b))).toBe(expected);
});
