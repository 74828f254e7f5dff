import { useEffect, useRef, useState } from "react";
import { ClinicApi } from "../data/clinicApi";
import type { PublicUser } from "../data/accounts/accounts";
import { AuthScreen } from "../screens/AuthScreen";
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
  }, []);

  if (user === undefined) {
    return <div className="flex h-screen items-center justify-center bg-page text-sm text-white">Chargement...</div>;
  }
  if (user === null) return <AuthScreen onAuthenticated={setUser} />;
  return <AppRoutes user={user} onLogout={() => setUser(null)} />;
}
