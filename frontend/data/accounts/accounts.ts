// Local accounts and the signed-in account: the account operations of ClinicApi.
// Accounts are used as stored (no read rules). Every refusal is raised before
// anything is written. Secrets are derived outside the read-change-write of
// the account list: each write re-reads the list just before it, so an
// operation that finishes meanwhile is never overwritten.
import type { UserAccount } from "../document/model";
import { newId, normalizeIdentity, todayIso } from "../document/rules";
import { deriveSecret, needsRehash, verifySecret } from "./secrets";
import { readSession, readUsers, writeSession, writeUsers } from "../store/store";

/** All that the screens ever see of an account. */
export interface PublicUser {
  id: string;
  nomComplet: string;
  username: string;
}

export interface SecurityQuestion {
  id: string;
  label: string;
}

export interface RegisterInput {
  nomComplet: string;
  username: string;
  password: string;
  question1: string;
  answer1: string;
  question2: string;
  answer2: string;
}

export interface RecoverInput {
  username: string;
  question1: string;
  answer1: string;
  question2: string;
  answer2: string;
  newPassword: string;
}

const SECURITY_QUESTIONS: readonly SecurityQuestion[] = [
  { id: "toerana_nahaterahanao", label: "Toerana nahaterahanao" },
  { id: "daty_mariazinao", label: "Daty nanaovana ny mariazinao" },
  { id: "sekoly_kely", label: "Sekoly nianaranao tamin'ny mbola kely" },
  { id: "reninao_feno", label: "Anaran'ny reninao feno" },
  { id: "zanakao_roa", label: "Fanampin'anaran'ny zanakao roa" },
  { id: "iray_tampo", label: "Iza avy no fanampin'anaran'ny iray tampo aminao" },
  { id: "anarambositra", label: "Anarambositra anao tamin'ny mbola kely" },
];

export const ACCOUNT_MESSAGES = {
  nameMissing: "Veuillez saisir le nom complet.",
  usernameMissing: "Veuillez saisir un nom d’utilisateur.",
  usernameTaken: "Ce nom d’utilisateur existe déjà.",
  passwordTooShort: "Le mot de passe doit contenir au moins 4 caractères.",
  questionsNotDistinct: "Veuillez choisir deux questions secrètes différentes.",
  answersMissing: "Veuillez saisir les deux réponses secrètes.",
  badCredentials: "Nom d’utilisateur ou mot de passe incorrect.",
  accountNotFound: "Compte introuvable.",
  badAnswers: "Questions ou réponses secrètes incorrectes.",
  newPasswordTooShort: "Le nouveau mot de passe doit contenir au moins 4 caractères.",
} as const;

// Length rules count UTF-16 code units of the text as typed.
const MIN_PASSWORD_LENGTH = 4;

const toPublic = ({ id, nomComplet, username }: UserAccount): PublicUser => ({ id, nomComplet, username });

const findByUsername = (users: UserAccount[], username: string) => {
  const wanted = normalizeIdentity(username);
  return users.find((account) => account?.username === wanted);
};

/** Writes a changed copy of one account into the list as it is now. */
function updateAccount(id: string, change: (account: UserAccount) => Partial<UserAccount>): void {
  const users = readUsers();
  const account = users.find((candidate) => candidate?.id === id);
  if (!account) return;
  const changed = { ...account, ...change(account) };
  writeUsers(users.map((candidate) => (candidate === account ? changed : candidate)));
}

async function getSecurityQuestions(): Promise<SecurityQuestion[]> {
  return SECURITY_QUESTIONS.map((question) => ({ ...question }));
}

async function hasUsers(): Promise<boolean> {
  return readUsers().length > 0;
}

async function getCurrentUser(): Promise<PublicUser | null> {
  const id = readSession();
  if (!id) return null;
  const account = readUsers().find((candidate) => candidate?.id === id);
  return account ? toPublic(account) : null;
}

function refuseRegistration(input: RegisterInput, users: UserAccount[]): void {
  const username = normalizeIdentity(input.username);
  if (!input.nomComplet.trim()) throw new Error(ACCOUNT_MESSAGES.nameMissing);
  if (!username) throw new Error(ACCOUNT_MESSAGES.usernameMissing);
  if (users.some((account) => account?.username === username)) throw new Error(ACCOUNT_MESSAGES.usernameTaken);
  if (input.password.length < MIN_PASSWORD_LENGTH) throw new Error(ACCOUNT_MESSAGES.passwordTooShort);
  if (!input.question1 || !input.question2 || input.question1 === input.question2) {
    throw new Error(ACCOUNT_MESSAGES.questionsNotDistinct);
  }
  if (!input.answer1.trim() || !input.answer2.trim()) throw new Error(ACCOUNT_MESSAGES.answersMissing);
}

async function registerUser(input: RegisterInput): Promise<PublicUser> {
  refuseRegistration(input, readUsers());
  const [passwordHash, answer1Hash, answer2Hash] = await Promise.all([
    deriveSecret(input.password),
    deriveSecret(input.answer1),
    deriveSecret(input.answer2),
  ]);
  // The list as it is now: a registration finished meanwhile may have taken the name.
  const users = readUsers();
  refuseRegistration(input, users);
  const account: UserAccount = {
    id: newId(),
    nomComplet: input.nomComplet.trim(),
    username: normalizeIdentity(input.username),
    passwordHash,
    question1: input.question1,
    answer1Hash,
    question2: input.question2,
    answer2Hash,
    createdAt: todayIso(),
  };
  writeUsers([...users, account]);
  writeSession(account.id);
  return toPublic(account);
}

async function login(username: string, password: string): Promise<PublicUser> {
  const account = findByUsername(readUsers(), username);
  if (!account || !(await verifySecret(password, account.passwordHash))) {
    throw new Error(ACCOUNT_MESSAGES.badCredentials);
  }
  if (needsRehash(account.passwordHash)) {
    const verified = account.passwordHash;
    const upgraded = await deriveSecret(password);
    updateAccount(account.id, (current) => (current.passwordHash === verified ? { passwordHash: upgraded } : {}));
  }
  writeSession(account.id);
  return toPublic(account);
}

async function logout(): Promise<boolean> {
  writeSession(null);
  return true;
}

async function recoverAccount(input: RecoverInput): Promise<PublicUser> {
  const account = findByUsername(readUsers(), input.username);
  if (!account) throw new Error(ACCOUNT_MESSAGES.accountNotFound);
  const [answer1Ok, answer2Ok] = await Promise.all([
    verifySecret(input.answer1, account.answer1Hash),
    verifySecret(input.answer2, account.answer2Hash),
  ]);
  if (account.question1 !== input.question1 || account.question2 !== input.question2 || !answer1Ok || !answer2Ok) {
    throw new Error(ACCOUNT_MESSAGES.badAnswers);
  }
  if (input.newPassword.length < MIN_PASSWORD_LENGTH) throw new Error(ACCOUNT_MESSAGES.newPasswordTooShort);

  // Answers still in an older form are stored anew now that they are known.
  const rehash = (answer: string, stored: string) => (needsRehash(stored) ? deriveSecret(answer) : undefined);
  const [passwordHash, answer1Hash, answer2Hash] = await Promise.all([
    deriveSecret(input.newPassword),
    rehash(input.answer1, account.answer1Hash),
    rehash(input.answer2, account.answer2Hash),
  ]);
  updateAccount(account.id, (current) => ({
    passwordHash,
    ...(answer1Hash && current.answer1Hash === account.answer1Hash ? { answer1Hash } : {}),
    ...(answer2Hash && current.answer2Hash === account.answer2Hash ? { answer2Hash } : {}),
  }));
  writeSession(account.id);
  return toPublic(account);
}

export const accountOperations = {
  getSecurityQuestions,
  hasUsers,
  getCurrentUser,
  registerUser,
  login,
  logout,
  recoverAccount,
};
