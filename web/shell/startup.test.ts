import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { UserProfile } from "../auth/authService";
import { settingsDefaults, useSettingsStore } from "../auth/settingsStore";
import {
  PROFILE_RETRY_DELAYS_MS,
  STEP_LIMIT_MS,
  SYNC_LIMIT_MS,
  resetStartupState,
  runStartupSync,
  startStartupWork,
  startupSyncEnded,
  type StartupServices,
} from "./startup";

const never = <T,>() => new Promise<T>(() => {});

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const PROFILE: UserProfile = {
  creditBalance: 12.5,
  usdToNokRate: 10.5,
  email: "kari@example.test",
  name: "Kari",
  preferredLanguage: "nb",
  preferredCurrency: "eur",
  isAgent: true,
  agentApplicationStatus: "approved",
  enterpriseDiscountPct: 15,
  firstPurchaseAt: "2026-01-02T03:04:05.000Z",
  lowBalanceLevel: "warn",
};

let log: string[];

function services(over: Partial<StartupServices> = {}): StartupServices {
  const step =
    <T,>(name: string, value: T) =>
    () => {
      log.push(name);
      return Promise.resolve(value);
    };
  return {
    hydrateSecretsFromKeychain: step("hydrate", undefined),
    loadSetting: (key) => {
      log.push(`loadSetting ${key}`);
      return Promise.resolve(null);
    },
    isAuthenticated: step("isAuthenticated", true),
    startSilentRenewTimer: () => void log.push("startSilentRenewTimer"),
    syncUserIdFromIdToken: step("syncUserId", undefined),
    fetchZumiKey: step("fetchZumiKey", "zk-1"),
    fetchExchangeRates: step("fetchExchangeRates", undefined),
    fetchProfile: step("fetchProfile", PROFILE),
    syncProviderKeysFromVI1: step("syncProviderKeys", true),
    bootstrapApiSettings: (force) => {
      log.push(`bootstrapApiSettings ${force}`);
      return Promise.resolve();
    },
    ...over,
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  log = [];
  resetStartupState();
  useSettingsStore.setState({ ...settingsDefaults });
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const state = () => useSettingsStore.getState();

describe("runStartupSync", () => {
  it("signed in: runs the steps in order and applies the profile", async () => {
    await runStartupSync(services());
    expect(log).toEqual([
      "hydrate",
      "loadSetting USER_EMAIL",
      "isAuthenticated",
      "startSilentRenewTimer",
      "syncUserId",
      "fetchZumiKey",
      "fetchExchangeRates",
      "fetchProfile",
      "syncProviderKeys",
      "bootstrapApiSettings true",
    ]);
    expect(state()).toMatchObject({
      isConnectedToOrvane: true,
      welcomeBackPending: true,
      zumiApiKey: "zk-1",
      creditBalance: 12.5,
      usdToNokRate: 10.5,
      userEmail: "kari@example.test",
      userName: "Kari",
      language: "nb",
      currency: "eur",
      isAgent: true,
      ownAgentCode: null,
      agentApplicationStatus: "approved",
      enterpriseDiscountPct: 15,
      enterpriseDiscountReason: null,
      firstPurchaseAt: "2026-01-02T03:04:05.000Z",
      lowBalanceLevel: "warn",
    });
  });

  it("signed out with a stored gateway key: connected, no session work", async () => {
    const svc = services({
      hydrateSecretsFromKeychain: async () => void useSettingsStore.setState({ zumiApiKey: "zk-stored" }),
      loadSetting: async () => "ola@example.test",
      isAuthenticated: async () => false,
    });
    await runStartupSync(svc);
    expect(state()).toMatchObject({ isConnectedToOrvane: true, welcomeBackPending: false, userEmail: "ola@example.test" });
    expect(log).toEqual([]);
  });

  it("does not fetch a gateway key that is already held, and keeps fields the profile lacks", async () => {
    useSettingsStore.setState({ zumiApiKey: "zk-held", lowBalanceLevel: "critical", userName: "Old" });
    await runStartupSync(
      services({ fetchProfile: async () => ({ creditBalance: 1, preferredLanguage: null, preferredCurrency: null }) }),
    );
    expect(log).not.toContain("fetchZumiKey");
    expect(state()).toMatchObject({ zumiApiKey: "zk-held", lowBalanceLevel: "critical", userName: "Old", language: "en", currency: "auto" });
  });

  it("clears the low-balance level when the profile carries it as null", async () => {
    useSettingsStore.setState({ lowBalanceLevel: "empty" });
    await runStartupSync(services({ fetchProfile: async () => ({ creditBalance: 0, lowBalanceLevel: null }) }));
    expect(state().lowBalanceLevel).toBeNull();
  });

  it("ignores failures of the optional session steps", async () => {
    await runStartupSync(
      services({
        syncUserIdFromIdToken: () => Promise.reject(new Error("re-key failed")),
        fetchZumiKey: () => Promise.reject(new Error("offline")),
        fetchExchangeRates: () => Promise.reject(new Error("offline")),
        syncProviderKeysFromVI1: () => Promise.reject(new Error("offline")),
        bootstrapApiSettings: () => Promise.reject(new Error("502")),
      }),
    );
    expect(state()).toMatchObject({ isConnectedToOrvane: true, creditBalance: 12.5 });
    expect(console.warn).toHaveBeenCalledWith("[App] apiSettings bootstrap skipped:", expect.any(Error));
  });

  it.each<[string, Partial<StartupServices>, string]>([
    ["the stored e-mail", { loadSetting: () => Promise.reject(new Error("db")) }, "[App] Startup sync skipped:"],
    ["the session check", { isAuthenticated: () => Promise.reject(new Error("store")) }, "[App] auth bootstrap skipped:"],
  ])("logs a failure of %s and ends", async (_what, over, line) => {
    await runStartupSync(services(over));
    expect(console.warn).toHaveBeenCalledWith(line, expect.any(Error));
    expect(state().isConnectedToOrvane).toBe(false);
  });

  it("retries a missing profile after 2 s and 5 s more, without holding up the sync", async () => {
    const answers: Array<UserProfile | null> = [null, null, { creditBalance: 3 }];
    let fetches = 0;
    await runStartupSync(services({ fetchProfile: async () => (fetches++, answers.shift() ?? null) }));
    expect(log).toContain("bootstrapApiSettings true");
    expect(fetches).toBe(1);
    await vi.advanceTimersByTimeAsync(PROFILE_RETRY_DELAYS_MS[0] - 1);
    expect(fetches).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fetches).toBe(2);
    await vi.advanceTimersByTimeAsync(PROFILE_RETRY_DELAYS_MS[1]);
    expect(fetches).toBe(3);
    expect(state().creditBalance).toBe(3);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetches).toBe(3);
  });

  it("stops retrying the profile once the user is signed out", async () => {
    let signedIn = true;
    let fetches = 0;
    await runStartupSync(
      services({
        isAuthenticated: async () => signedIn,
        fetchProfile: async () => (fetches++, null),
      }),
    );
    signedIn = false;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetches).toBe(1);
  });

  it("stops waiting for a request after its bound and applies its result when it comes", async () => {
    const key = deferred<string | null>();
    let done = false;
    void runStartupSync(services({ fetchZumiKey: () => key.promise })).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(STEP_LIMIT_MS - 1);
    expect(log).not.toContain("fetchExchangeRates");
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toContain("bootstrapApiSettings true");
    expect(done).toBe(true);
    expect(state().zumiApiKey).toBe("");
    key.resolve("zk-late");
    await vi.advanceTimersByTimeAsync(0);
    expect(state().zumiApiKey).toBe("zk-late");
  });
});

describe("startStartupWork", () => {
  it("ends the start-up sync after its overall bound even when requests hang", async () => {
    const work = startStartupWork(services({ fetchExchangeRates: never, fetchProfile: never }));
    let ended = false;
    void work.then(() => (ended = true));
    await vi.advanceTimersByTimeAsync(SYNC_LIMIT_MS - 1);
    expect(ended).toBe(false);
    expect(startupSyncEnded()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(ended).toBe(true);
    expect(startupSyncEnded()).toBe(true);
    expect(state().isConnectedToOrvane).toBe(true);
  });

  it("runs once per page", async () => {
    const first = startStartupWork(services());
    expect(startStartupWork(services())).toBe(first);
    await first;
    expect(log.filter((l) => l === "hydrate")).toHaveLength(1);
  });
});
