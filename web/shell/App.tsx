import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { pushCurrency, pushLanguage, pushTheme } from "../auth/apiSettingsSync";
import { useSettingsStore } from "../auth/settingsStore";
import { useLowBalanceToast } from "../billing/account/lowBalanceToast";
import { useChatStore } from "../chat/store/chatStore";
import { pullDelta } from "../data/aiSync";
import { useKnowledgeStore } from "../knowledge/docs/knowledgeStore";
import { listen, type UnlistenFn } from "../platform/event";
import { currentWindowLabel } from "../platform/windowLabel";
import { AppRoutes } from "./AppRoutes";
import { applyInstallLocale } from "./installLocale";
import { ReachabilityBanner } from "./ReachabilityBanner";
import { useSettingPush } from "./settingsPush";
import { Splash } from "./Splash";
import { installStartupHooks, startStartupWork, startupSyncEnded } from "./startup";

export const QUICKCHAT_OPEN_IN_MAIN = "quickchat:open-in-main";

// Loads that follow a sign-in; started together, none awaited.
function startConnectedLoads(): void {
  void useChatStore.getState().loadFromDb();
  void pullDelta()
    .then((changed) => (changed ? useChatStore.getState().loadFromDb() : undefined))
    .catch((e) => console.error("[App] aiSync.pullDelta failed:", e));
  void useKnowledgeStore
    .getState()
    .loadDocuments()
    .catch((e) => console.error("[App] knowledgeStore load failed:", e));
  void useSettingsStore
    .getState()
    .syncProviderKeysFromVI1()
    .catch(() => false);
}

export function App() {
  const theme = useSettingsStore((s) => s.theme);
  const language = useSettingsStore((s) => s.language);
  const currency = useSettingsStore((s) => s.currency);
  const connected = useSettingsStore((s) => s.isConnectedToOrvane);
  const [startupDone, setStartupDone] = useState(startupSyncEnded);
  const navigate = useNavigate();
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;
  const loadedForConnection = useRef(false);

  useLowBalanceToast();

  useEffect(() => {
    document.documentElement.classList.toggle("dark", theme === "dark");
  }, [theme]);

  useSettingPush(theme, connected, pushTheme);
  useSettingPush(language, connected, pushLanguage);
  useSettingPush(currency, connected, pushCurrency);

  useEffect(() => {
    void applyInstallLocale();
  }, []);

  useEffect(() => {
    document.documentElement.lang = language === "nb" ? "no" : "en";
  }, [language]);

  useEffect(() => {
    let mounted = true;
    void startStartupWork().then(() => {
      if (mounted) setStartupDone(true);
    });
    const removeHooks = installStartupHooks();
    return () => {
      mounted = false;
      removeHooks();
    };
  }, []);

  useEffect(() => {
    if (currentWindowLabel() !== "main") return;
    let stop: UnlistenFn | null = null;
    let gone = false;
    listen<{ convId?: unknown } | null>(QUICKCHAT_OPEN_IN_MAIN, (e) => {
      const convId = e.payload?.convId;
      if (typeof convId === "string" && convId !== "") {
        void useChatStore.getState().setActiveConversation(convId, { skipLoad: false });
      }
      navigateRef.current("/chat");
    }).then(
      (unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      },
      (e) => console.error("[App] quickchat event listener failed:", e),
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, []);

  useEffect(() => {
    const wasConnected = loadedForConnection.current;
    loadedForConnection.current = connected;
    if (connected && !wasConnected) startConnectedLoads();
  }, [connected]);

  if (!startupDone) return <Splash />;
  return (
    <div className="flex h-screen flex-col bg-zumi-light-bg text-zumi-light-text dark:bg-zumi-dark-bg dark:text-zumi-dark-text">
      <ReachabilityBanner />
      <div className="min-h-0 flex-1">
        <AppRoutes />
      </div>
    </div>
  );
}
