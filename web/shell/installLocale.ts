import { useSettingsStore } from "../auth/settingsStore";
import { invoke } from "../platform/invoke";

let done = false;

// While the user is not signed in, the language chosen at install time
// decides the interface language, and the currency while it is still "auto".
// Runs at most once per page; any failure leaves the settings as they are.
export async function applyInstallLocale(): Promise<void> {
  if (done) return;
  done = true;
  if (useSettingsStore.getState().isConnectedToOrvane) return;
  let locale: unknown;
  try {
    locale = await invoke("get_install_locale");
  } catch {
    return;
  }
  if (locale !== "nb" && locale !== "en") return;
  const s = useSettingsStore.getState();
  if (s.isConnectedToOrvane) return;
  s.setLanguage(locale);
  if (s.currency === "auto") s.setCurrency(locale === "nb" ? "nok" : "usd");
}

export function resetInstallLocale(): void {
  done = false;
}
