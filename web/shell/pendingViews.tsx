import { Outlet } from "react-router";

// Pages whose screens are not built yet. Each renders an empty outlet, so the
// route exists and its guards apply, but nothing is shown.
function Pending() {
  return <Outlet />;
}

export const OnboardingView = Pending;
export const GetStartedView = Pending;
export const QuickChatView = Pending;
export const AppLayout = Pending;
export const ChatView = Pending;
export const DashboardView = Pending;
export const LabView = Pending;
export const AnalyticsView = Pending;
export const SettingsView = Pending;
export const ProvidersView = Pending;
export const ProviderDetailView = Pending;
export const MyApiKeysView = Pending;
export const ProfileView = Pending;
export const CreditBalanceView = Pending;
export const GreenAiView = Pending;
export const KnowledgeView = Pending;
export const ReportsHub = Pending;
export const ClimateReportView = Pending;
export const TotalReportView = Pending;
export const ModelsReportView = Pending;
export const KavroSavingsReportView = Pending;
export const ComplianceReportView = Pending;
export const LogsHub = Pending;
export const RequestLogView = Pending;
export const AuditLogView = Pending;
export const RecallLogView = Pending;
export const HelpView = Pending;
export const DemoMessagesView = Pending;
