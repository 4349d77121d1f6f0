import {
  bootstrapApiSettings,
  installApiSettingsFocusSync,
} from "../auth/apiSettingsSync";
import {
  fetchProfile,
  fetchZumiKey,
  isAuthenticated,
  startSilentRenewTimer,
  stopSilentRenewTimer,
  syncUserIdFromIdToken,
  type UserProfile,
} from "../auth/authService";
import { hydrateSecretsFromKeychain, useSettingsStore, type Currency } from "../auth/settingsStore";
import { fetchExchangeRates } from "../billing/account/exchangeRates";
import { startCatalogVersionPolling, stopCatalogVersionPolling } from "../billing/models/catalogPoller";
import { useModelStore } from "../billing/models/modelStore";
import { loadSetting } from "../data/db";
import { startOutboxWorker } from "../data/outbox";
import { bootstrapDesignTokens, installDesignTokensFocusSync } from "./designTokens";

// Start-up work of one window. The sync decides the sign-in state before the
// first route renders; it must not hold the splash forever, so every request
// it awaits is bounded, and so is the whole sync. A result that arrives after
// its bound is still applied when it comes.

// The root component may mount more than once in a page (the development
// double mount, or "Try again" after a render error); this state belongs to
// the page, not to one mount.
let startupWork: Promise<void> | null = null;
let startupEnded = false;
let renewStarted = false;
let designTokensStarted = false;

export const STEP_LIMIT_MS = 10_000;
export const SYNC_LIMIT_MS = 15_000;
export const PROFILE_RETRY_DELAYS_MS = [2_000, 5_000] as const;

export interface StartupServices {
  hydrateSecretsFromKeychain: () => Promise<void>;
  loadSetting: (key: string) => Promise<string | null>;
  isAuthenticated: () => Promise<boolean>;
  startSilentRenewTimer: () => void;
  syncUserIdFromIdToken: () => Promise<void>;
  fetchZumiKey: () => Promise<string | null>;
  fetchExchangeRates: () => Promise<void>;
  fetchProfile: () => Promise<UserProfile | null>;
  syncProviderKeysFromVI1: () => Promise<boolean>;
  bootstrapApiSettings: (force: boolean) => Promise<void>;
}

export const defaultStartupServices: StartupServices = {
  hydrateSecretsFromKeychain,
  loadSetting,
  isAuthenticated,
  startSilentRenewTimer,
  syncUserIdFromIdToken,
  fetchZumiKey: () => fetchZumiKey(),
  fetchExchangeRates,
  fetchProfile,
  syncProviderKeysFromVI1: () => useSettingsStore.getState().syncProviderKeysFromVI1(),
  bootstrapApiSettings,
};

type Settled<T> = { done: true; value: T } | { done: false };

// Waits for `work` at most `ms`. A rejection within the bound is thrown; one
// after it is logged.
export function settleWithin<T>(work: Promise<T>, ms: number, what: string): Promise<Settled<T>> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<Settled<T>>((resolve) => {
    timer = setTimeout(() => {
      console.warn(`[App] ${what} still pending after ${ms} ms; start-up goes on`);
      work.catch((e) => console.warn(`[App] ${what} failed late:`, e));
      resolve({ done: false });
    }, ms);
  });
  const inTime = work.then((value): Settled<T> => ({ done: true, value }));
  return Promise.race([inTime, late]).finally(() => clearTimeout(timer));
}

const CURRENCIES: ReadonlySet<string> = new Set(["auto", "usd", "nok", "sek", "dkk", "eur"]);

export function applyProfile(p: UserProfile): void {
  const s = useSettingsStore.getState();
  s.setCreditBalance(p.creditBalance);
  if (p.usdToNokRate) s.setUsdToNokRate(p.usdToNokRate);
  if (p.email) s.setUserEmail(p.email);
  if (p.name) s.setUserName(p.name);
  if ((p.preferredLanguage === "en" || p.preferredLanguage === "nb") && p.preferredLanguage !== s.language) {
    s.setLanguage(p.preferredLanguage);
  }
  const currency = p.preferredCurrency;
  if (currency != null && CURRENCIES.has(currency) && currency !== s.currency) s.setCurrency(currency as Currency);
  s.setAgentStatus(p.isAgent ?? false, p.ownAgentCode ?? null, p.agentApplicationStatus ?? "none");
  s.setEnterpriseDiscount(p.enterpriseDiscountPct ?? null, p.enterpriseDiscountReason ?? null, p.enterpriseDiscountSetAt ?? null);
  s.setFirstPurchaseAt(p.firstPurchaseAt ?? null);
  if ("lowBalanceLevel" in p) s.setLowBalanceLevel(p.lowBalanceLevel ?? null);
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// After a failed first profile fetch: two more tries, 2 s and then 5 s later,
// while the user stays signed in.
async function retryProfile(svc: StartupServices): Promise<void> {
  for (const delay of PROFILE_RETRY_DELAYS_MS) {
    await sleep(delay);
    if (!(await svc.isAuthenticated().catch(() => false))) return;
    const profile = await svc.fetchProfile().catch(() => null);
    if (profile) {
      applyProfile(profile);
      return;
    }
  }
}

async function authBootstrap(svc: StartupServices): Promise<void> {
  const store = useSettingsStore;
  svc.startSilentRenewTimer();
  renewStarted = true;
  await settleWithin(svc.syncUserIdFromIdToken().catch(() => {}), STEP_LIMIT_MS, "user id sync");
  store.getState().setConnectedToOrvane(true);
  store.getState().setWelcomeBackPending(true);
  if (!store.getState().zumiApiKey) {
    const key = svc
      .fetchZumiKey()
      .then((k) => {
        if (k) store.getState().setZumiApiKey(k);
      })
      .catch(() => {});
    await settleWithin(key, STEP_LIMIT_MS, "gateway key fetch");
  }
  await settleWithin(svc.fetchExchangeRates().catch(() => {}), STEP_LIMIT_MS, "exchange rates");
  const profile = svc
    .fetchProfile()
    .catch(() => null)
    .then((p) => {
      if (p) applyProfile(p);
      else void retryProfile(svc);
    });
  await settleWithin(profile, STEP_LIMIT_MS, "profile fetch");
  void svc.syncProviderKeysFromVI1().catch(() => false);
  const apiSettings = svc.bootstrapApiSettings(true).catch((e) => console.warn("[App] apiSettings bootstrap skipped:", e));
  await settleWithin(apiSettings, STEP_LIMIT_MS, "API settings pull");
}

// Reads the stored secrets and, when signed in, the session's key, rates,
// profile and API settings into the settings store.
export async function runStartupSync(svc: StartupServices = defaultStartupServices): Promise<void> {
  const store = useSettingsStore;
  try {
    const secrets = svc.hydrateSecretsFromKeychain().then(() => {
      if (store.getState().zumiApiKey) store.getState().setConnectedToOrvane(true);
    });
    await settleWithin(secrets, STEP_LIMIT_MS, "keychain read");
    const email = svc.loadSetting("USER_EMAIL").then((value) => {
      if (value) store.getState().setUserEmail(value);
    });
    await settleWithin(email, STEP_LIMIT_MS, "stored e-mail");
  } catch (e) {
    console.warn("[App] Startup sync skipped:", e);
    return;
  }
  const authSkipped = (e: unknown) => console.warn("[App] auth bootstrap skipped:", e);
  try {
    const signedIn = svc.isAuthenticated();
    const answer = await settleWithin(signedIn, STEP_LIMIT_MS, "session check");
    if (!answer.done) {
      void signedIn.then((yes) => (yes ? authBootstrap(svc) : undefined)).catch(authSkipped);
    } else if (answer.value) {
      await authBootstrap(svc);
    }
  } catch (e) {
    authSkipped(e);
  }
}


export function startupSyncEnded(): boolean {
  return startupEnded;
}

// Starts the model loads, the outbox worker and the start-up sync once per
// page; resolves when the sync has ended or its bound has passed.
export function startStartupWork(svc: StartupServices = defaultStartupServices): Promise<void> {
  if (startupWork) return startupWork;
  const models = useModelStore.getState();
  void (async () => {
    await models.loadModels();
    await models.loadCuration();
    await models.loadAllowedModels();
  })().catch((e) => console.error("[App] modelStore bootstrap failed:", e));
  try {
    void Promise.resolve(startOutboxWorker()).catch((e) => console.error("[App] outbox worker failed to start:", e));
  } catch (e) {
    console.error("[App] outbox worker failed to start:", e);
  }
  startupWork = settleWithin(runStartupSync(svc), SYNC_LIMIT_MS, "start-up sync").then(() => {
    startupEnded = true;
  });
  return startupWork;
}

// Focus hooks and pollers of one mount; the remover stops them again.
export function installStartupHooks(): () => void {
  const removeApiSettingsSync = installApiSettingsFocusSync();
  if (!designTokensStarted) {
    designTokensStarted = true;
    void bootstrapDesignTokens();
  }
  const removeDesignTokensSync = installDesignTokensFocusSync();
  startCatalogVersionPolling();
  if (renewStarted) startSilentRenewTimer();
  return () => {
    stopSilentRenewTimer();
    stopCatalogVersionPolling();
    removeApiSettingsSync();
    removeDesignTokensSync();
  };
}

// Forgets the page's start-up state, as a reload does.
export function resetStartupState(): void {
  startupWork = null;
  startupEnded = false;
  renewStarted = false;
  designTokensStarted = false;
}
