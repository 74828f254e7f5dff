import { useEffect, useRef, useState } from "react";
import { ClinicApi } from "../data/clinicApi";
import type { PublicUser } from "../data/accounts/accounts";
import { AuthScreen } from "../screens/AuthScreen";
import { showAlert } from "../ui/ImportantDialog";
import { SaveWarning } from "./SaveWarning";
import { SavingNotice } from "./SavingNotice";
import { AppRoutes } from "./routes";

/** Waits for the signed-in user, then shows the sign-in screen or the application. */
export function AppRoot() {
  // undefined: still loading; null: nobody signed in.
  const [user, setUser] = useState<PublicUser | null | undefined>(undefined);
  const asked = useRef(false);

  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    // This first request also completes the store's one-time load.
    ClinicApi.getCurrentUser().then(setUser, () => setUser(null));
    // What the load has to tell: a stored document it could not read, or a load that failed.
    void ClinicApi.getStartNotice().then((notice) => notice && showAlert(notice));
  }, []);

  if (user === undefined) {
    return <div className="flex h-screen items-center justify-center bg-page text-sm text-white">Chargement...</div>;
  }
  if (user === null) {
    return (
      <>
        <div className="fixed inset-x-0 top-0 z-40 flex flex-col gap-2 p-3 empty:hidden">
          <SavingNotice />
          <SaveWarning />
        </div>
        <AuthScreen onAuthenticated={setUser} />
      </>
    );
  }
  return <AppRoutes user={user} onLogout={() => setUser(null)} />;
}
