import { afterEach, describe, expect, it, vi } from "vitest";
import { migrateSettings, settingsDefaults, SETTINGS_STORAGE_KEY, useSettingsStore } from "./settingsStore";

afterEach(() => {
  useSettingsStore.setState({ ...settingsDefaults });
  localStorage.clear();
  vi.restoreAllMocks();
});

const stored = () => JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY) ?? "null");

describe("stored settings", () => {
  it("writes the stored fields in order with version 5, leaving out secrets, balances, flags and the language", () => {
    useSettingsStore.getState().setCurrency("nok");
    useSettingsStore.getState().setLanguage("nb");
    useSettingsStore.getState().setZumiApiKey("zk-secret");
    const saved = stored();
    expect(saved.version).toBe(5);
    const fields = Object.keys(saved.state);
    expect(fields).toHaveLength(31);
    expect(fields.slice(0, 4)).toEqual(["theme", "currency", "userEmail", "userName"]);
    for (const absent of [
      "language",
      "zumiApiKey",
      "providerKeys",
      "creditBalance",
      "bonusRemainingUsd",
      "totalAvailableUsd",
      "welcomeBackPending",
      "isVi1Reachable",
      "showBuyCreditsModal",
      "showLogoutConfirm",
      "sessionWarning",
    ]) {
      expect(fields).not.toContain(absent);
    }
    expect(saved.state.currency).toBe("nok");
    expect(JSON.stringify(saved)).not.toContain("zk-secret");
  });

  it("reads the stored state back, carrying unknown fields along", async () => {
    localStorage.setItem(
      SETTINGS_STORAGE_KEY,
      JSON.stringify({ state: { theme: "light", welcomeCompleted: true, futureField: 7 }, version: 5 }),
    );
    await useSettingsStore.persist.rehydrate();
    expect(useSettingsStore.getState()).toMatchObject({ theme: "light", welcomeCompleted: true, language: "en" });
    useSettingsStore.getState().setSyncFrequency("daily");
    expect(stored().state).toMatchObject({ theme: "light", syncFrequency: "daily", futureField: 7 });
  });

  it("migrates an older stored state and writes it back as version 5", async () => {
    localStorage.setItem(
      SETTINGS_STORAGE_KEY,
      JSON.stringify({ state: { zumiApiKey: "old", providerKeys: [], language: "nb", theme: "light" }, version: 2 }),
    );
    await useSettingsStore.persist.rehydrate();
    const s = useSettingsStore.getState();
    expect(s).toMatchObject({ theme: "light", language: "en", apiMode: "zumi-credits", useProxy: true, zumiApiKey: "" });
    expect(stored().version).toBe(5);
    expect(stored().state).not.toHaveProperty("zumiApiKey");
  });
});

describe("migrateSettings", () => {
  it.each([
    ["a text", "x"],
    ["a number", 3],
    ["null", null],
    ["an array", []],
  ])("resets %s to an empty state", (_what, value) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(migrateSettings(value, 4)).toEqual({});
    expect(console.warn).toHaveBeenCalledWith("[settingsStore] migrate: persisted state is not an object, resetting");
  });

  it.each([
    [4, { language: "nb", apiMode: "own-key" }, { apiMode: "own-key" }],
    [2, { apiMode: "own-key", useProxy: false }, { apiMode: "own-key", useProxy: false, zumiEndpoint: settingsDefaults.zumiEndpoint }],
    [6, { language: "nb" }, { language: "nb" }],
  ])("version %i: %o -> %o", (version, state, expected) => {
    expect(migrateSettings(state, version)).toEqual(expected);
  });
});

describe("validated setters", () => {
  it.each([0, -1, NaN, Infinity])("setUsdToNokRate ignores %s", (rate) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    useSettingsStore.getState().setUsdToNokRate(rate);
    expect(useSettingsStore.getState()).toMatchObject({ usdToNokRate: 9.25, usdToNokRateFetchedAt: null });
  });

  it("setUsdRates keeps valid entries under upper-case codes and merges them", () => {
    useSettingsStore.getState().setUsdRates({ sek: 10.1, eur: -1 });
    useSettingsStore.getState().setUsdRates({ dkk: 0 });
    expect(useSettingsStore.getState().usdRates).toEqual({ NOK: 9.25, SEK: 10.1, DKK: 6.55, EUR: 0.88 });
  });
});
