// The page's side of the contract with the desktop host: the table of
// `config/host_contract.json`, which the host's build also turns into its
// names (`host_contract.h`), read here by the compiler alone (nothing of it
// is in the built page). A command's name, its arguments and its answer are
// the table's; a command, an argument or a kind the table lacks does not
// compile.
import type contract from "../../../config/host_contract.json";

/** What the page gives for an argument of each kind: a text, or the list of its pieces (`hostText`). */
interface ArgumentKinds {
  text: string | readonly string[];
}

/** What the host answers for each kind of answer. */
interface AnswerKinds {
  text: string;
  null: null;
}

type Commands = (typeof contract)["commands"];
/** The kind named by the one key of an argument's or an answer's entry. */
type KindOf<Entry> = keyof Entry;

export type HostCommand = keyof Commands;

export type HostArguments<C extends HostCommand> = {
  [A in keyof Commands[C]["arguments"]]: ArgumentKinds[KindOf<Commands[C]["arguments"][A]> & keyof ArgumentKinds];
};

export type HostAnswer<C extends HostCommand> = AnswerKinds[KindOf<Commands[C]["answer"]> & keyof AnswerKinds];

/** What the shell's page interface may state it does, beside its invoke function. */
export type HostCapability = keyof (typeof contract)["capabilities"];

type UnknownKinds = {
  [C in HostCommand]:
    | Exclude<KindOf<Commands[C]["answer"]>, keyof AnswerKinds>
    | { [A in keyof Commands[C]["arguments"]]: Exclude<KindOf<Commands[C]["arguments"][A]>, keyof ArgumentKinds> }[keyof Commands[C]["arguments"]];
}[HostCommand];
type OnlyKnown<Unknown extends never> = Unknown;
/** Compiles only while every kind the table names is one the page knows. */
export type EveryKindKnown = OnlyKnown<UnknownKinds>;
