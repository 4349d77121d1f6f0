// Settings sync with the vendor. Not wired yet: pulls and pushes do nothing.
import type { Currency, Theme } from "./settingsStore";
import type { Language } from "../i18n";

// Pulls the user's API settings and preferences and applies them to the store.
export async function bootstrapApiSettings(_force = false): Promise<void> {}

// Runs `bootstrapApiSettings` on every window focus; returns the remover.
export function installApiSettingsFocusSync(): () => void {
  return () => {};
}

export function pushTheme(_theme: Theme): void {}

export function pushLanguage(_language: Language): void {}

export function pushCurrency(_currency: Currency): void {}

export function pushApiSettings(_patch: Record<string, unknown>): void {}
