import { useEffect } from "react";
import { NavLink, Outlet } from "react-router";
import {
  Boxes,
  Calendar,
  ClipboardList,
  FileText,
  LogOut,
  Settings,
  Stethoscope,
  Truck,
  Users,
  type LucideIcon,
} from "lucide-react";
import { ClinicApi } from "../data/clinicApi";
import type { PublicUser } from "../data/accounts/accounts";
import { defaultSettings } from "../data/document/defaults";
import type { ClinicSettings } from "../data/document/model";
import { useLoaded } from "../ui/useLoaded";
import { SaveWarning } from "./SaveWarning";
import { SavingNotice } from "./SavingNotice";

const NAVIGATION: { label: string; path: string; icon: LucideIcon }[] = [
  { label: "Rendez-vous", path: "/appointments", icon: Calendar },
  { label: "Consultation", path: "/consultations", icon: Stethoscope },
  { label: "Patients", path: "/patients", icon: Users },
  { label: "Suivi", path: "/follow-up", icon: ClipboardList },
  { label: "Stock médicaments", path: "/stock", icon: Boxes },
  { label: "Fournisseurs", path: "/suppliers", icon: Truck },
  { label: "Bon de commande", path: "/purchase-orders", icon: FileText },
  { label: "Paramètres", path: "/settings", icon: Settings },
];

/** The first two characters of the name, upper case (whole characters, not halves of one). */
export const badgeOf = (nomComplet: string) => Array.from(nomComplet).slice(0, 2).join("").toUpperCase();

/**
 * The practice's settings, read when shown and again whenever the window
 * gains the focus or another page changes browser storage.
 */
function useSidebarSettings(): ClinicSettings {
  const [settings, reload] = useLoaded(() => ClinicApi.getSettings(), defaultSettings);
  useEffect(() => {
    // A failed read leaves the settings shown before.
    const read = () => void reload().catch(() => {});
    window.addEventListener("focus", read);
    window.addEventListener("storage", read);
    return () => {
      window.removeEventListener("focus", read);
      window.removeEventListener("storage", read);
    };
  }, [reload]);
  return settings;
}

/** How long after the application first shows its screens' collections start being read ahead. */
const READ_AHEAD_AFTER_MS = 1000;

export function AppLayout({ user, onLogout }: { user: PublicUser; onLogout: () => void }) {
  const settings = useSidebarSettings();
  useEffect(() => {
    // Once the first screen has settled: a screen shown later then finds its lists read.
    const timer = setTimeout(() => void ClinicApi.readAhead(), READ_AHEAD_AFTER_MS);
    return () => clearTimeout(timer);
  }, []);

  const signOut = async () => {
    await ClinicApi.logout();
    onLogout();
  };

  return (
    <div className="flex h-screen overflow-hidden bg-page font-sans text-ink select-none">
      <aside className="relative z-10 flex w-64 shrink-0 flex-col border-r border-line-dark bg-sidebar shadow-2xl shadow-black/60">
        <div className="flex items-center gap-3 border-b border-sidebar-rule p-6">
          {settings.logo ? (
            <div className="h-10 w-10 shrink-0 rounded-lg bg-white p-1">
              <img src={settings.logo} alt="Logo" className="h-full w-full object-contain" />
            </div>
          ) : (
            <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-accent text-2xl font-black text-white">
              +
            </div>
          )}
          <div className="min-w-0">
            <div className="text-lg leading-tight font-bold tracking-tight break-words text-gold">{settings.cabinetNom}</div>
            <div className="mt-0.5 text-[10px] tracking-widest text-muted uppercase">Application 100% offline</div>
          </div>
        </div>

        <nav className="flex-1 space-y-1 overflow-y-auto p-4">
          {NAVIGATION.map(({ label, path, icon: Icon }) => (
            <NavLink
              key={path}
              to={path}
              className={({ isActive }) =>
                `flex items-center gap-3 rounded-lg border-b-2 p-3 text-sm transition-colors ${
                  isActive
                    ? "border-line-dark bg-nav-active font-bold text-white"
                    : "border-transparent font-medium text-muted hover:bg-nav-hover hover:text-white"
                }`
              }
            >
              {({ isActive }) => (
                <>
                  {isActive ? (
                    <span
                      data-testid="active-dot"
                      className="mx-[5px] h-1.5 w-1.5 shrink-0 rounded-full bg-green-400 shadow-[0_0_8px_2px] shadow-green-400/60"
                    />
                  ) : (
                    <Icon size={16} className="shrink-0 opacity-70" />
                  )}
                  {label}
                </>
              )}
            </NavLink>
          ))}
        </nav>

        <div className="border-t border-line-dark bg-user-box p-4">
          <div className="flex items-center gap-3">
            <div className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full border border-white/20 bg-accent text-xs font-bold text-white">
              {badgeOf(user.nomComplet)}
            </div>
            <div className="min-w-0 text-sm font-bold">
              <div className="max-w-40 truncate text-white">{user.nomComplet}</div>
              <div className="text-xs text-muted">Compte local</div>
            </div>
          </div>
          <button
            type="button"
            onClick={() => void signOut()}
            className="mt-4 flex w-full items-center justify-center gap-1 rounded-lg border border-red-500/20 bg-red-500/10 px-3 py-2 text-[10px] font-bold text-red-300 uppercase transition-colors hover:bg-red-500/25"
          >
            <LogOut size={12} />
            {" Déconnexion"}
          </button>
        </div>
      </aside>

      <main className="min-w-0 flex-1 overflow-y-auto p-8">
        <div className="sticky top-0 z-30 mb-4 flex flex-col gap-2 empty:hidden">
          <SavingNotice />
          <SaveWarning />
        </div>
        <Outlet />
      </main>
    </div>
  );
}
