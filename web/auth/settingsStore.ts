import { create } from "zustand";
import { persist } from "zustand/middleware";
import { VENDOR_API_ORIGIN, VENDOR_WEB_ORIGIN } from "../deployment";
import type { Language } from "../i18n";
import { pushApiSettings } from "./apiSettingsSync";
import { persistCredential } from "./credentials";

export type Theme = "dark" | "light";
export type Currency = "auto" | "usd" | "nok" | "sek" | "dkk" | "eur";
export type SyncFrequency = "live" | "hourly" | "daily" | "manual";
export type ApiMode = "zumi-credits" | "own-key";
export type LowBalanceLevel = "ok" | "warn" | "critical" | "empty";
export type AgentApplicationStatus = "none" | "pending" | "approved" | "rejected";
export type BuyCreditsReason = "lowBalance" | "userInitiated";
export type ModelFilter = "active" | "all" | "disabled";

export interface ProviderKey {
  provider: string;
  key: string;
  active: boolean;
}

export interface RateLimitInfo {
  retryAfterSec: number;
  setAt: number;
}

export const SETTINGS_STORAGE_KEY = "zsw-settings";
export const SETTINGS_VERSION = 5;

// Field order is the order of the stored object.
export interface SettingsFields {
  theme: Theme;
  language: Language;
  currency: Currency;
  userEmail: string;
  userName: string;
  isConnectedToOrvane: boolean;
  welcomeBackPending: boolean;
  welcomeCompleted: boolean;
  syncFrequency: SyncFrequency;
  apiMode: ApiMode;
  useProxy: boolean;
  zumiApiKey: string;
  providerKeys: ProviderKey[];
  creditBalance: number;
  bonusRemainingUsd: number;
  firstPurchaseAt: string | null;
  totalAvailableUsd: number;
  lowBalanceLevel: LowBalanceLevel | null;
  lastToastedLowBalanceLevel: LowBalanceLevel | null;
  skippedUpdateVersion: string | null;
  usdToNokRate: number;
  usdToNokRateFetchedAt: string | null;
  usdRates: Record<string, number>;
  enterpriseDiscountPct: number | null;
  enterpriseDiscountReason: string | null;
  enterpriseDiscountSetAt: string | null;
  showBuyCreditsModal: boolean;
  buyCreditsReason: BuyCreditsReason | null;
  showLogoutConfirm: boolean;
  sessionWarning: boolean;
  rateLimitInfo: RateLimitInfo | null;
  isVi1Reachable: boolean;
  demoMode: boolean;
  sidebarCollapsed: boolean;
  sidebarGroupCollapsed: Record<string, boolean>;
  showSavingsBox: boolean;
  modelFilter: ModelFilter;
  zumiEndpoint: string;
  authUrl: string;
  isAgent: boolean;
  ownAgentCode: string | null;
  agentApplicationStatus: AgentApplicationStatus;
}

export interface SettingsActions {
  toggleTheme: () => void;
  setLanguage: (language: Language) => void;
  setCurrency: (currency: Currency) => void;
  setAgentStatus: (isAgent: boolean, ownAgentCode: string | null, status: AgentApplicationStatus) => void;
  setUserEmail: (email: string) => void;
  setUserName: (name: string) => void;
  setConnectedToOrvane: (connected: boolean) => void;
  setWelcomeBackPending: (pending: boolean) => void;
  setWelcomeCompleted: (completed: boolean) => void;
  setSyncFrequency: (frequency: SyncFrequency) => void;
  setApiMode: (mode: ApiMode) => void;
  setUseProxy: (useProxy: boolean) => void;
  setZumiApiKey: (key: string) => void;
  syncProviderKeysFromVI1: () => Promise<boolean>;
  setCreditBalance: (amount: number) => void;
  setBonusAndTotalAvailable: (bonus: number, total: number) => void;
  setFirstPurchaseAt: (at: string | null) => void;
  setLowBalanceLevel: (level: LowBalanceLevel | null) => void;
  setLastToastedLowBalanceLevel: (level: LowBalanceLevel | null) => void;
  setSkippedUpdateVersion: (version: string | null) => void;
  setUsdToNokRate: (rate: number) => void;
  setUsdRates: (rates: Record<string, number>) => void;
  setEnterpriseDiscount: (pct: number | null, reason?: string | null, setAt?: string | null) => void;
  setShowBuyCreditsModal: (show: boolean, reason?: BuyCreditsReason) => void;
  setShowLogoutConfirm: (show: boolean) => void;
  setSessionWarning: (warning: boolean) => void;
  setRateLimitInfo: (info: Omit<RateLimitInfo, "setAt"> | RateLimitInfo | null) => void;
  setVi1Reachable: (reachable: boolean) => void;
  setDemoMode: (demo: boolean) => void;
  toggleSidebar: () => void;
  setSidebarCollapsed: (collapsed: boolean) => void;
  toggleSidebarGroup: (group: string) => void;
  setAllSidebarGroupsCollapsed: (collapsed: boolean) => void;
  setShowSavingsBox: (show: boolean) => void;
  setModelFilter: (filter: ModelFilter) => void;
  setZumiEndpoint: (endpoint: string) => void;
  setAuthUrl: (url: string) => void;
}

export type SettingsState = SettingsFields & SettingsActions;

export const settingsDefaults: Readonly<SettingsFields> = {
  theme: "dark",
  language: "en",
  currency: "auto",
  userEmail: "",
  userName: "",
  isConnectedToOrvane: false,
  welcomeBackPending: false,
  welcomeCompleted: false,
  syncFrequency: "live",
  apiMode: "zumi-credits",
  useProxy: true,
  zumiApiKey: "",
  providerKeys: [],
  creditBalance: 0,
  bonusRemainingUsd: 0,
  firstPurchaseAt: null,
  totalAvailableUsd: 0,
  lowBalanceLevel: null,
  lastToastedLowBalanceLevel: null,
  skippedUpdateVersion: null,
  usdToNokRate: 9.25,
  usdToNokRateFetchedAt: null,
  usdRates: { NOK: 9.25, SEK: 9.7, DKK: 6.55, EUR: 0.88 },
  enterpriseDiscountPct: null,
  enterpriseDiscountReason: null,
  enterpriseDiscountSetAt: null,
  showBuyCreditsModal: false,
  buyCreditsReason: null,
  showLogoutConfirm: false,
  sessionWarning: false,
  rateLimitInfo: null,
  isVi1Reachable: true,
  demoMode: false,
  sidebarCollapsed: false,
  sidebarGroupCollapsed: {},
  showSavingsBox: true,
  modelFilter: "active",
  zumiEndpoint: VENDOR_API_ORIGIN,
  authUrl: `${VENDOR_WEB_ORIGIN}/api/auth`,
  isAgent: false,
  ownAgentCode: null,
  agentApplicationStatus: "none",
};

// Held in memory only: secrets (mirrored into the credential store), balances,
// transient flags, and the language, which each window decides at start.
const NOT_STORED: ReadonlySet<string> = new Set([
  "zumiApiKey",
  "providerKeys",
  "showBuyCreditsModal",
  "showLogoutConfirm",
  "sessionWarning",
  "creditBalance",
  "bonusRemainingUsd",
  "totalAvailableUsd",
  "welcomeBackPending",
  "isVi1Reachable",
  "language",
]);

// The stored part of the state: every data field but the in-memory ones, plus
// any unknown field found in storage, which is carried along unchanged.
function storedPart(state: SettingsState): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(state)) {
    if (typeof value === "function" || NOT_STORED.has(name)) continue;
    out[name] = value;
  }
  return out;
}

// Brings a state stored by an older version up to the current one.
export function migrateSettings(stored: unknown, version: number): Record<string, unknown> {
  try {
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) {
      console.warn("[settingsStore] migrate: persisted state is not an object, resetting");
      return {};
    }
    const s: Record<string, unknown> = { ...(stored as Record<string, unknown>) };
    if (version < 3) {
      delete s.zumiApiKey;
      delete s.providerKeys;
      if (s.apiMode == null) s.apiMode = settingsDefaults.apiMode;
      if (s.useProxy == null) s.useProxy = settingsDefaults.useProxy;
      if (s.zumiEndpoint == null) s.zumiEndpoint = settingsDefaults.zumiEndpoint;
    }
    if (version < 5) delete s.language;
    return s;
  } catch (e) {
    console.warn("[settingsStore] migrate failed, resetting to defaults:", e);
    return {};
  }
}

export const useSettingsStore = create<SettingsState>()(
  persist(
    (set) => ({
      ...settingsDefaults,
      toggleTheme: () => set((s) => ({ theme: s.theme === "dark" ? "light" : "dark" })),
      setLanguage: (language) => set({ language }),
      setCurrency: (currency) => set({ currency }),
      setAgentStatus: (isAgent, ownAgentCode, agentApplicationStatus) =>
        set({ isAgent, ownAgentCode, agentApplicationStatus }),
      setUserEmail: (userEmail) => set({ userEmail }),
      setUserName: (userName) => set({ userName }),
      setConnectedToOrvane: (isConnectedToOrvane) => set({ isConnectedToOrvane }),
      setWelcomeBackPending: (welcomeBackPending) => set({ welcomeBackPending }),
      setWelcomeCompleted: (welcomeCompleted) => set({ welcomeCompleted }),
      setSyncFrequency: (syncFrequency) => set({ syncFrequency }),
      setApiMode: (apiMode) => {
        set({ apiMode });
        pushApiSettings({ apiMode });
      },
      setUseProxy: (useProxy) => {
        set({ useProxy });
        pushApiSettings({ useProxy });
      },
      setZumiApiKey: (zumiApiKey) => {
        set({ zumiApiKey });
        void persistCredential("ZUMI_API_KEY", zumiApiKey);
      },
      syncProviderKeysFromVI1: async () => false,
      setCreditBalance: (creditBalance) => set({ creditBalance }),
      setBonusAndTotalAvailable: (bonusRemainingUsd, totalAvailableUsd) =>
        set({ bonusRemainingUsd, totalAvailableUsd }),
      setFirstPurchaseAt: (firstPurchaseAt) => set({ firstPurchaseAt }),
      setLowBalanceLevel: (lowBalanceLevel) => set({ lowBalanceLevel }),
      setLastToastedLowBalanceLevel: (lastToastedLowBalanceLevel) => set({ lastToastedLowBalanceLevel }),
      setSkippedUpdateVersion: (skippedUpdateVersion) => set({ skippedUpdateVersion }),
      setUsdToNokRate: (rate) => {
        if (typeof rate !== "number" || !Number.isFinite(rate) || rate <= 0) {
          console.warn(`[settingsStore] setUsdToNokRate: ignoring invalid rate ${rate}`);
          return;
        }
        set({ usdToNokRate: rate, usdToNokRateFetchedAt: new Date().toISOString() });
      },
      setUsdRates: (rates) => {
        const kept: Record<string, number> = {};
        for (const [code, rate] of Object.entries(rates)) {
          if (typeof rate === "number" && Number.isFinite(rate) && rate > 0) kept[code.toUpperCase()] = rate;
        }
        if (Object.keys(kept).length === 0) return;
        set((s) => ({ usdRates: { ...s.usdRates, ...kept } }));
      },
      setEnterpriseDiscount: (pct, reason, setAt) =>
        set({ enterpriseDiscountPct: pct, enterpriseDiscountReason: reason ?? null, enterpriseDiscountSetAt: setAt ?? null }),
      setShowBuyCreditsModal: (show, reason) =>
        set({ showBuyCreditsModal: show, buyCreditsReason: show ? (reason ?? "userInitiated") : null }),
      setShowLogoutConfirm: (showLogoutConfirm) => set({ showLogoutConfirm }),
      setSessionWarning: (sessionWarning) => set({ sessionWarning }),
      setRateLimitInfo: (info) =>
        set({ rateLimitInfo: info ? { retryAfterSec: info.retryAfterSec, setAt: Date.now() } : null }),
      setVi1Reachable: (isVi1Reachable) => set({ isVi1Reachable }),
      setDemoMode: (demoMode) => set({ demoMode }),
      toggleSidebar: () => set((s) => ({ sidebarCollapsed: !s.sidebarCollapsed })),
      setSidebarCollapsed: (sidebarCollapsed) => set({ sidebarCollapsed }),
      toggleSidebarGroup: (group) =>
        set((s) => ({ sidebarGroupCollapsed: { ...s.sidebarGroupCollapsed, [group]: !s.sidebarGroupCollapsed[group] } })),
      setAllSidebarGroupsCollapsed: (collapsed) =>
        set({ sidebarGroupCollapsed: { tools: collapsed, economy: collapsed, reportsLogs: collapsed } }),
      setShowSavingsBox: (showSavingsBox) => set({ showSavingsBox }),
      setModelFilter: (modelFilter) => set({ modelFilter }),
      setZumiEndpoint: (zumiEndpoint) => set({ zumiEndpoint }),
      setAuthUrl: (authUrl) => set({ authUrl }),
    }),
    {
      name: SETTINGS_STORAGE_KEY,
      version: SETTINGS_VERSION,
      partialize: (state) => storedPart(state) as Partial<SettingsState>,
      migrate: (stored, version) => migrateSettings(stored, version) as unknown as SettingsState,
    },
  ),
);

// Reads the gateway key and the provider keys from the credential store into
// the store. Never rejects. Not wired to the credential store yet.
export async function hydrateSecretsFromKeychain(): Promise<void> {}
