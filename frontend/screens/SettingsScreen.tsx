// The practice's identity, edited as one copy and saved whole, beside the
// manual backup and restore. Outcomes show in a banner that clears itself.
import { useCallback, useEffect, useRef, useState, type ChangeEvent, type FormEvent, type ReactNode } from "react";
import { Building2, DatabaseBackup, RotateCcw, Save, Trash2 } from "lucide-react";
import { ClinicApi } from "../data/clinicApi";
import { defaultSettings } from "../data/document/defaults";
import type { ClinicSettings } from "../data/document/model";
import { Button } from "../ui/Button";
import { DateInput } from "../ui/DateInput";
import { showAlert, showConfirm } from "../ui/ImportantDialog";
import { readFileAsDataUrl } from "../ui/files";
import { fieldLabel } from "../ui/styles";

type TextKey = Exclude<keyof ClinicSettings, "logo" | "autorisationDate">;

const TEXT_FIELDS: { key: TextKey; label: string; required?: boolean }[] = [
  { key: "cabinetNom", label: "Nom du cabinet / clinique", required: true },
  { key: "responsable", label: "Médecin / Responsable", required: true },
  { key: "telephone", label: "Téléphone", required: true },
  { key: "email", label: "Email" },
  { key: "nif", label: "NIF" },
  { key: "stat", label: "STAT" },
  { key: "autorisationNumero", label: "Autorisation N°" },
];

const AREA_FIELDS: { key: TextKey; label: string; rows: number }[] = [
  { key: "adresse", label: "Adresse complète", rows: 2 },
  { key: "specialites", label: "Spécialités / services", rows: 3 },
];

/** The message of an error raised by the page; anything else (a host's bare text) gets the fallback. */
function failureMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** Each text clears itself after its own delay, even when a newer text shows; leaving the screen stops them. */
function useBanner(): [string, (text: string, ms: number) => void] {
  const [text, setText] = useState("");
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);
  const show = useCallback((next: string, ms: number) => {
    setText(next);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setText("");
    }, ms);
    timers.current.add(timer);
  }, []);
  return [text, show];
}

function Panel({ icon, title, children }: { icon: ReactNode; title: string; children: ReactNode }) {
  return (
    <section className="overflow-hidden rounded-2xl border border-line-dark bg-panel shadow-xl">
      <div className="flex items-center gap-2 border-b border-line bg-panel-head p-4">
        {icon}
        <h2 className="text-sm font-bold uppercase tracking-wider text-white">{title}</h2>
      </div>
      <div className="p-6">{children}</div>
    </section>
  );
}

const panelIcon = { size: 20, className: "text-gold" };

export function SettingsScreen() {
  const [settings, setSettings] = useState<ClinicSettings>(() => ({ ...defaultSettings }));
  const [banner, showBanner] = useBanner();

  useEffect(() => {
    let live = true;
    ClinicApi.getSettings().then(
      (answer) => live && setSettings(answer),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  const edit = (key: keyof ClinicSettings, value: string) => setSettings((s) => ({ ...s, [key]: value }));

  const chooseLogo = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Cleared so that choosing the same file again still reports a change.
    input.value = "";
    if (!file) return;
    try {
      edit("logo", await readFileAsDataUrl(file));
    } catch {
      // An unreadable file leaves the logo as it was.
    }
  };

  const save = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    try {
      await ClinicApi.saveSettings(settings);
      showBanner("Paramètres enregistrés avec succès.", 3000);
    } catch (error) {
      showAlert(failureMessage(error, "Enregistrement impossible."));
    }
  };

  const backup = async () => {
    try {
      const where = await ClinicApi.saveManualBackup();
      showBanner(where ? `Sauvegarde créée : ${where}` : "Sauvegarde créée avec succès.", 5000);
    } catch (error) {
      showAlert(failureMessage(error, "Sauvegarde impossible."));
    }
  };

  const restore = async () => {
    if (!(await showConfirm("Restaurer une sauvegarde va remplacer les données actuelles. Continuer ?"))) return;
    try {
      await ClinicApi.restoreManualBackup();
      setSettings(await ClinicApi.getSettings());
      showBanner("Restauration terminée avec succès. Redémarrez l’application si nécessaire.", 6000);
    } catch (error) {
      showAlert(failureMessage(error, "Restauration impossible."));
    }
  };

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-3xl font-bold tracking-tight text-white">Paramètres</h1>
        <p className="mt-1 text-sm text-muted">
          Informations du cabinet médical, logo, sauvegarde et base SQLite séparée totalement offline.
        </p>
      </div>

      {banner && (
        <div role="status" className="rounded-xl border border-green-500/30 bg-green-500/15 px-4 py-3 text-sm font-bold text-green-300">
          {banner}
        </div>
      )}

      <Panel icon={<DatabaseBackup {...panelIcon} />} title="Sauvegarde / Restauration">
        <div className="space-y-2 rounded-xl border border-line bg-line-dark/60 p-4 text-sm text-muted">
          <p>Les modifications enregistrées sont sauvegardées automatiquement dans la base SQLite séparée de l’application.</p>
          <p>
            À la fermeture, l’application affiche « sauvegarde des modifications avant fermeture » et propose de créer un
            fichier de sauvegarde à l’emplacement choisi.
          </p>
        </div>
        <div className="mt-4 flex flex-col gap-3 sm:flex-row">
          <Button type="button" variant="success" onClick={() => void backup()}>
            <DatabaseBackup size={16} />
            {" SAUVEGARDE"}
          </Button>
          <Button type="button" variant="secondary" onClick={() => void restore()}>
            <RotateCcw size={16} />
            {" RESTAURATION"}
          </Button>
        </div>
      </Panel>

      <Panel icon={<Building2 {...panelIcon} />} title="Renseignements du cabinet médical">
        <form onSubmit={(e) => void save(e)} className="grid grid-cols-1 gap-4 md:grid-cols-2">
          {TEXT_FIELDS.map(({ key, label, required }) => (
            <label key={key} className="block">
              <span className={fieldLabel}>{label}</span>
              <input
                type="text"
                value={settings[key] ?? ""}
                required={required}
                onChange={(e) => edit(key, e.target.value)}
                className="input-dark"
              />
            </label>
          ))}
          <div>
            <span className={fieldLabel}>Date autorisation</span>
            <DateInput
              value={settings.autorisationDate ?? ""}
              onChange={(date) => edit("autorisationDate", date)}
              minYear={1950}
              maxYear={2060}
            />
          </div>
          {AREA_FIELDS.map(({ key, label, rows }) => (
            <label key={key} className="block md:col-span-2">
              <span className={fieldLabel}>{label}</span>
              <textarea
                rows={rows}
                value={settings[key] ?? ""}
                onChange={(e) => edit(key, e.target.value)}
                className="input-dark"
              />
            </label>
          ))}
          <div className="md:col-span-2">
            <span className={fieldLabel}>Logo du cabinet</span>
            <div className="flex flex-wrap gap-3">
              <label className="inline-flex cursor-pointer items-center justify-center rounded-md border border-muted/20 bg-accent px-4 py-2 text-xs font-black uppercase tracking-wider text-white shadow-[0_4px_0_#5D3F28] transition-all active:translate-y-1 active:shadow-none">
                MODIFIER LOGO
                <input type="file" accept="image/*" className="hidden" onChange={(e) => void chooseLogo(e)} />
              </label>
              {settings.logo && (
                <Button type="button" variant="danger" onClick={() => edit("logo", "")}>
                  <Trash2 size={16} />
                  {" SUPPRIMER LOGO"}
                </Button>
              )}
            </div>
            {settings.logo && (
              <div className="mt-3 inline-flex rounded-lg bg-white p-2">
                <img src={settings.logo} alt="Logo cabinet" className="h-20 max-w-48 object-contain" />
              </div>
            )}
          </div>
          <div className="flex justify-end border-t border-line pt-4 md:col-span-2">
            <Button type="submit" variant="success">
              <Save size={16} />
              {" ENREGISTRER"}
            </Button>
          </div>
        </form>
      </Panel>
    </div>
  );
}
