import { useState, type FormEvent, type ReactNode } from "react";
import { LockKeyhole, RotateCcw, UserPlus, type LucideIcon } from "lucide-react";
import { ClinicApi } from "../data/clinicApi";
import type { PublicUser, SecurityQuestion } from "../data/accounts/accounts";
import { Button } from "../ui/Button";
import { failureMessage } from "../ui/failure";
import { formText } from "../ui/formText";
import { showAlert } from "../ui/ImportantDialog";
import { fieldLabel } from "../ui/styles";
import { useLoaded } from "../ui/useLoaded";

type Tab = "login" | "register" | "recover";
type Field = (name: string) => string;

const TABS: { tab: Tab; label: string; icon: LucideIcon; needsAccounts: boolean }[] = [
  { tab: "login", label: "Connexion", icon: LockKeyhole, needsAccounts: true },
  { tab: "register", label: "Créer compte", icon: UserPlus, needsAccounts: false },
  { tab: "recover", label: "Récupérer", icon: RotateCcw, needsAccounts: true },
];

function TextField(props: { label: string; name: string; type?: "password"; autoFocus?: boolean; autoComplete: string }) {
  return (
    <label className="block">
      <span className={fieldLabel}>{props.label}</span>
      <input
        className="input-dark"
        name={props.name}
        type={props.type ?? "text"}
        autoFocus={props.autoFocus}
        autoComplete={props.autoComplete}
        required
      />
    </label>
  );
}

function QuestionSelect(props: { label: string; name: string; questions: SecurityQuestion[] }) {
  return (
    <label className="block">
      <span className={fieldLabel}>{props.label}</span>
      <select className="input-dark" name={props.name} defaultValue="" required>
        <option value="" disabled>
          Choisir une question
        </option>
        {props.questions.map((question) => (
          <option key={question.id} value={question.id}>
            {question.label}
          </option>
        ))}
      </select>
    </label>
  );
}

/** One form: reads its fields by name, calls its operation, reports a refusal in the message dialog. */
function AuthForm(props: {
  heading: string;
  intro?: string;
  submitLabel: string;
  fallbackMessage: string;
  grid?: boolean;
  action: (field: Field) => Promise<PublicUser>;
  onAuthenticated: (user: PublicUser) => void;
  children: ReactNode;
}) {
  const [busy, setBusy] = useState(false);

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const data = new FormData(event.currentTarget);
    const field: Field = (name) => formText(data, name);
    setBusy(true);
    try {
      props.onAuthenticated(await props.action(field));
    } catch (error) {
      setBusy(false);
      showAlert(failureMessage(error, props.fallbackMessage));
    }
  };

  return (
    <form onSubmit={(e) => void submit(e)} className="mt-6">
      <h2 className="text-2xl font-black">{props.heading}</h2>
      {props.intro && <p className="mt-1 text-sm text-muted">{props.intro}</p>}
      <div className={`mt-5 grid gap-4 ${props.grid ? "grid-cols-1 md:grid-cols-2" : "grid-cols-1"}`}>{props.children}</div>
      <Button className="mt-6 w-full" disabled={busy}>
        {props.submitLabel}
      </Button>
    </form>
  );
}

// Whether any account exists (null until known) and the questions to choose from.
const loadChoices = () => Promise.all([ClinicApi.hasUsers(), ClinicApi.getSecurityQuestions()]);
const NO_CHOICES: [boolean | null, SecurityQuestion[]] = [null, []];

/** The screen shown while nobody is signed in: sign-in, account creation and recovery. */
export function AuthScreen({ onAuthenticated }: { onAuthenticated: (user: PublicUser) => void }) {
  const [[accounts, questions]] = useLoaded<[boolean | null, SecurityQuestion[]]>(loadChoices, NO_CHOICES);
  const hasAccounts = accounts === true;
  // Until the user picks a tab: account creation when there is no account, else sign-in.
  const [picked, setTab] = useState<Tab | null>(null);
  const tab = picked ?? (accounts === false ? "register" : "login");

  const forms: Record<Tab, ReactNode> = {
    login: (
      <AuthForm
        heading="Connexion"
        intro="Saisissez votre compte local pour ouvrir l’application."
        submitLabel="ENTRER"
        fallbackMessage="Connexion impossible."
        action={(field) => ClinicApi.login(field("username"), field("password"))}
        onAuthenticated={onAuthenticated}
      >
        <TextField label="Nom d’utilisateur" name="username" autoComplete="username" autoFocus />
        <TextField label="Mot de passe" name="password" type="password" autoComplete="current-password" />
      </AuthForm>
    ),
    register: (
      <AuthForm
        heading="Création de compte"
        submitLabel="CRÉER ET OUVRIR L’APP"
        fallbackMessage="Création du compte impossible."
        grid
        action={(field) =>
          ClinicApi.registerUser({
            nomComplet: field("nomComplet"),
            username: field("username"),
            password: field("password"),
            question1: field("question1"),
            answer1: field("answer1"),
            question2: field("question2"),
            answer2: field("answer2"),
          })
        }
        onAuthenticated={onAuthenticated}
      >
        <TextField label="Nom complet" name="nomComplet" autoComplete="name" autoFocus />
        <TextField label="Nom d’utilisateur" name="username" autoComplete="username" />
        <TextField label="Mot de passe" name="password" type="password" autoComplete="new-password" />
        <div className="hidden md:block" />
        <QuestionSelect label="Question secrète 1" name="question1" questions={questions} />
        <TextField label="Réponse secrète 1" name="answer1" autoComplete="off" />
        <QuestionSelect label="Question secrète 2" name="question2" questions={questions} />
        <TextField label="Réponse secrète 2" name="answer2" autoComplete="off" />
      </AuthForm>
    ),
    recover: (
      <AuthForm
        heading="Récupération de compte"
        intro="Répondez exactement aux deux questions secrètes choisies lors de la création du compte."
        submitLabel="RÉINITIALISER"
        fallbackMessage="Récupération impossible."
        grid
        action={(field) =>
          ClinicApi.recoverAccount({
            username: field("username"),
            question1: field("question1"),
            answer1: field("answer1"),
            question2: field("question2"),
            answer2: field("answer2"),
            newPassword: field("newPassword"),
          })
        }
        onAuthenticated={onAuthenticated}
      >
        <TextField label="Nom d’utilisateur" name="username" autoComplete="username" autoFocus />
        <TextField label="Nouveau mot de passe" name="newPassword" type="password" autoComplete="new-password" />
        <QuestionSelect label="Question secrète 1" name="question1" questions={questions} />
        <TextField label="Réponse secrète 1" name="answer1" autoComplete="off" />
        <QuestionSelect label="Question secrète 2" name="question2" questions={questions} />
        <TextField label="Réponse secrète 2" name="answer2" autoComplete="off" />
      </AuthForm>
    ),
  };

  return (
    <div className="flex min-h-screen items-center justify-center bg-page p-4 text-white">
      <div className="grid w-full max-w-4xl overflow-hidden rounded-3xl border border-line-dark bg-panel shadow-2xl lg:grid-cols-[0.9fr_1.1fr]">
        <div className="flex flex-col justify-between gap-10 bg-linear-to-br from-nav-active to-line-dark p-8">
          <div>
            <div className="flex h-16 w-16 items-center justify-center rounded-2xl bg-accent text-4xl font-black shadow-lg">
              +
            </div>
            <h1 className="mt-6 text-4xl leading-tight font-black">
              Tessaroune
              <br />
              Offline
            </h1>
            <p className="mt-4 text-sm text-gold">
              Connexion locale hors ligne. Aucun serveur, aucune connexion Internet obligatoire.
            </p>
          </div>
          <p className="text-[10px] font-bold tracking-widest text-muted uppercase">
            Compte protégé par nom d’utilisateur, mot de passe et 2 questions secrètes.
          </p>
        </div>
        <div className="p-8">
          <div
            role="tablist"
            className="grid auto-cols-fr grid-flow-col gap-1 rounded-xl border border-line bg-field p-1"
          >
            {TABS.filter((entry) => hasAccounts || !entry.needsAccounts).map(({ tab: id, label, icon: Icon }) => (
              <button
                key={id}
                type="button"
                role="tab"
                aria-selected={tab === id}
                onClick={() => setTab(id)}
                className={`flex items-center justify-center gap-1.5 rounded-lg px-2 py-2.5 text-xs font-bold whitespace-nowrap uppercase transition-colors ${
                  tab === id ? "bg-accent text-white" : "text-muted hover:bg-line hover:text-white"
                }`}
              >
                <Icon size={14} />
                {label}
              </button>
            ))}
          </div>
          <div key={tab}>{forms[tab]}</div>
        </div>
      </div>
    </div>
  );
}
