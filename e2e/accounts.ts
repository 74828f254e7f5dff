import { legacyHashSecret } from "../frontend/data/accounts/secrets";

/** An account stored in the older form, whose password is "Vieux Mot"; signing in stores it anew. */
export const OLDER_ACCOUNT = {
  id: "old1",
  nomComplet: "Vola",
  username: "vola",
  passwordHash: legacyHashSecret("Vieux Mot"),
  question1: "sekoly_kely",
  answer1Hash: legacyHashSecret("a"),
  question2: "reninao_feno",
  answer2Hash: legacyHashSecret("b"),
  createdAt: "2023-05-01",
};
