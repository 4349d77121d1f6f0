import type { ComponentType } from "react";
import { Navigate, Route, Routes } from "react-router";
import { useSettingsStore } from "../auth/settingsStore";
import * as V from "./pendingViews";

// Guards read the two flags at render time; every redirect replaces the
// history entry.
function useFlags() {
  const connected = useSettingsStore((s) => s.isConnectedToOrvane);
  const completed = useSettingsStore((s) => s.welcomeCompleted);
  return { connected, completed };
}

function OnboardingRoute() {
  const { connected, completed } = useFlags();
  if (connected) return <Navigate to={completed ? "/chat" : "/welcome"} replace />;
  return <V.OnboardingView />;
}

function WelcomeRoute() {
  const { connected, completed } = useFlags();
  if (!connected) return <Navigate to="/onboarding" replace />;
  if (completed) return <Navigate to="/chat" replace />;
  return <V.GetStartedView />;
}

function SignedInLayout() {
  const { connected, completed } = useFlags();
  if (!connected) return <Navigate to="/onboarding" replace />;
  if (!completed) return <Navigate to="/welcome" replace />;
  return <V.AppLayout />;
}

const LAYOUT_PAGES: ReadonlyArray<readonly [string, ComponentType]> = [
  ["/chat", V.ChatView],
  ["/dashboard", V.DashboardView],
  ["/lab", V.LabView],
  ["/analytics", V.AnalyticsView],
  ["/settings", V.SettingsView],
  ["/settings/providers", V.ProvidersView],
  ["/settings/providers/:slug", V.ProviderDetailView],
  ["/my-api-keys", V.MyApiKeysView],
  ["/profile", V.ProfileView],
  ["/credit-balance", V.CreditBalanceView],
  ["/green-ai", V.GreenAiView],
  ["/knowledge", V.KnowledgeView],
  ["/reports", V.ReportsHub],
  ["/reports/klima", V.ClimateReportView],
  ["/reports/total", V.TotalReportView],
  ["/reports/models", V.ModelsReportView],
  ["/reports/kavro", V.KavroSavingsReportView],
  ["/reports/compliance", V.ComplianceReportView],
  ["/logs", V.LogsHub],
  ["/logs/requests", V.RequestLogView],
  ["/logs/audit", V.AuditLogView],
  ["/logs/recall", V.RecallLogView],
  ["/help", V.HelpView],
  ["/help/demo", V.DemoMessagesView],
];

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/onboarding" element={<OnboardingRoute />} />
      <Route path="/welcome" element={<WelcomeRoute />} />
      <Route path="/quickchat" element={<V.QuickChatView />} />
      <Route element={<SignedInLayout />}>
        {LAYOUT_PAGES.map(([path, Page]) => (
          <Route key={path} path={path} element={<Page />} />
        ))}
        <Route path="/savings" element={<Navigate to="/dashboard" replace />} />
        {/* Any other path, "/" and the root page's own path included. */}
        <Route path="*" element={<Navigate to="/chat" replace />} />
      </Route>
    </Routes>
  );
}
