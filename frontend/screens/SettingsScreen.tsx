// The practice's identity, edited as one copy and saved whole, beside the
// manual backup and restore. Outcomes show in a banner that clears itself.
import type { FormEvent } from "react";
import { Building2, DatabaseBackup, RotateCcw, Save, Trash2 } from "lucide-react";
import { ClinicApi } from "../data/clinicApi";
import { defaultSettings } from "../data/document/defaults";
import type { ClinicSettings } from "../data/document/model";
import { Banner, BANNER_MS, useBanner } from "../ui/Banner";
import { Button } from "../ui/Button";
import { DateInput } from "../ui/DateInput";
import { failureMessage, failureWithReason } from "../ui/failure";
import { FilePickerButton } from "../ui/FilePickerButton";
import { showAlert, showConfirm } from "../ui/ImportantDialog";
import { readFileAsDataUrl } from "../ui/files";
import { Panel } from "../ui/Panel";
import { ScreenHeading } from "../ui/ScreenHeading";
import { fieldLabel } from "../ui/styles";
import { useLoaded } from "../ui/useLoaded";
import { AUTHORISATION_YEARS } from "../ui/years";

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

const loadSettings = () => ClinicApi.getSettings();

export function SettingsScreen() {
  const [settings, reloadSettings, setSettings] = useLoaded<ClinicSettings>(loadSettings, { ...defaultSettings });
  const [banner, showBanner] = useBanner();

  const edit = (key: keyof ClinicSettings, value: string) => setSettings((s) => ({ ...s, [key]: value }));

  const chooseLogo = async (file: File) => {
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
      showBanner("Paramètres enregistrés avec succès.", BANNER_MS.saved);
    } catch (error) {
      showAlert(failureMessage(error, "Enregistrement impossible."));
    }
  };

  const backup = async () => {
    try {
      const where = await ClinicApi.saveManualBackup();
      showBanner(where ? `Sauvegarde créée : ${where}` : "Sauvegarde créée avec succès.", BANNER_MS.backup);
    } catch (error) {
      showAlert(failureWithReason(error, "Sauvegarde impossible."));
    }
  };

  const restore = async () => {
    if (!(await showConfirm("Restaurer une sauvegarde va remplacer les données actuelles. Continuer ?"))) return;
    try {
      await ClinicApi.restoreManualBackup();
      await reloadSettings();
      showBanner("Restauration terminée avec succès. Redémarrez l’application si nécessaire.", BANNER_MS.restore);
    } catch (error) {
      showAlert(failureWithReason(error, "Restauration impossible."));
    }
  };

  return (
    <div className="space-y-6">
      <ScreenHeading
        title="Paramètres"
        line="Informations du cabinet médical, logo, sauvegarde et base SQLite séparée totalement offline."
      />

      <Banner text={banner} />

      <Panel icon={DatabaseBackup} title="Sauvegarde / Restauration">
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

      <Panel icon={Building2} title="Renseignements du cabinet médical">
        <form onSubmit={(e) => void save(e)} className="grid grid-cols-1 gap-4 md:grid-cols-2">
          {TEXT_FIELDS.map(({ key, label, required }) => (
            <label key={key} className="block">
              <span className={fieldLabel}>{label}</span>
              <input
                type="text"
                name={key}
                value={settings[key] ?? ""}
                required={required}
                onChange={(e) => edit(key, e.target.value)}
                className="input-dark"
              />
            </label>
          ))}
          <DateInput
            name="autorisationDate"
            label="Date autorisation"
            value={settings.autorisationDate ?? ""}
            onChange={(date) => edit("autorisationDate", date)}
            {...AUTHORISATION_YEARS}
          />
          {AREA_FIELDS.map(({ key, label, rows }) => (
            <label key={key} className="block md:col-span-2">
              <span className={fieldLabel}>{label}</span>
              <textarea
                name={key}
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
              <FilePickerButton accept="image/*" onFile={(file) => void chooseLogo(file)}>
                MODIFIER LOGO
              </FilePickerButton>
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
