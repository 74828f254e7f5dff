import type { ReactNode } from "react";
import { BrowserRouter, Navigate, Route, Routes } from "react-router";
import type { PublicUser } from "../data/accounts/accounts";
import { AppLayout } from "./AppLayout";
import { AppointmentsScreen } from "../screens/appointments/AppointmentsScreen";
import { ConsultationScreen } from "../screens/consultation/ConsultationScreen";
import { FollowUpScreen } from "../screens/appointments/FollowUpScreen";
import { PatientsScreen } from "../screens/patients/PatientsScreen";
import { PurchaseOrdersScreen } from "../screens/purchaseOrders/PurchaseOrdersScreen";
import { SettingsScreen } from "../screens/SettingsScreen";
import { StockScreen } from "../screens/stock/StockScreen";
import { SuppliersScreen } from "../screens/SuppliersScreen";

/**
 * Every screen's address, in one table. A route whose screen is not built yet
 * has no element: the layout then shows an empty content area.
 */
export const SCREEN_ROUTES: { path: string; element: ReactNode }[] = [
  { path: "/patients", element: <PatientsScreen /> },
  { path: "/appointments", element: <AppointmentsScreen /> },
  { path: "/consultations", element: <ConsultationScreen /> },
  { path: "/stock", element: <StockScreen /> },
  { path: "/suppliers", element: <SuppliersScreen /> },
  { path: "/purchase-orders", element: <PurchaseOrdersScreen /> },
  { path: "/follow-up", element: <FollowUpScreen /> },
  { path: "/settings", element: <SettingsScreen /> },
];

/**
 * The signed-in application: the layout around the screen of the window's
 * address. The bare root is replaced by the appointments; an address outside
 * the table shows nothing.
 */
export function AppRoutes({ user, onLogout }: { user: PublicUser; onLogout: () => void }) {
  return (
    <BrowserRouter>
      <Routes>
        <Route path="/" element={<AppLayout user={user} onLogout={onLogout} />}>
          <Route index element={<Navigate to="/appointments" replace />} />
          {SCREEN_ROUTES.map(({ path, element }) => (
            <Route key={path} path={path} element={element} />
          ))}
        </Route>
      </Routes>
    </BrowserRouter>
  );
}
