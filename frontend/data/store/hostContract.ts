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
  optionalText: string | readonly string[];
}

/** What the host answers for each kind of answer. */
interface AnswerKinds {
  text: string;
  null: null;
  numberOrNull: number | null;
}

type Commands = (typeof contract)["commands"];
/** The kind named by the one key of an argument's or an answer's entry. */
type KindOf<Entry> = keyof Entry;

export type HostCommand = keyof Commands;

type ArgumentsOf<C extends HostCommand> = Commands[C]["arguments"];
type ArgumentOf<C extends HostCommand, A extends keyof ArgumentsOf<C>> = ArgumentKinds[KindOf<ArgumentsOf<C>[A]> & keyof ArgumentKinds];
/** The arguments a command may go without. */
type OptionalNames<C extends HostCommand> = {
  [A in keyof ArgumentsOf<C>]: KindOf<ArgumentsOf<C>[A]> extends "optionalText" ? A : never;
}[keyof ArgumentsOf<C>];

export type HostArguments<C extends HostCommand> = {
  [A in Exclude<keyof ArgumentsOf<C>, OptionalNames<C>>]: ArgumentOf<C, A>;
} & {
  [A in OptionalNames<C>]?: ArgumentOf<C, A>;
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
