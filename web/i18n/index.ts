import { useCallback } from "react";
import { useSettingsStore } from "../auth/settingsStore";
import en from "./en.json";
import nb from "./nb.json";

export type Language = "en" | "nb";

// A text table: nested records whose leaves are the texts. A key is the chain
// of member names from the root to a leaf, joined by ".".
export interface TextTable {
  readonly [name: string]: string | TextTable;
}

export const translations: Readonly<Record<Language, TextTable>> = Object.freeze({ en, nb });

const own = Object.prototype.hasOwnProperty;

function isTable(node: unknown): node is TextTable {
  return typeof node === "object" && node !== null && !Array.isArray(node);
}

// Looks a dotted key up in the table of `language`. Only own members count, so
// keys such as "common.__proto__" or "menu.toString" are simply missing. A key
// that is missing, or that names a group rather than a text, returns itself.
export function translate(key: string, language: Language = "en"): string {
  let node: unknown = translations[language] ?? translations.en;
  for (const segment of key.split(".")) {
    if (!isTable(node) || !own.call(node, segment)) return key;
    node = node[segment];
  }
  return typeof node === "string" ? node : key;
}

// Replaces the first occurrence of each placeholder (written out in full, such
// as "{n}" or "${amount}") with its value, in the order given. The value is
// inserted as is: "$&" or "$1" in a user's text stays literal.
export function fillPlaceholders(text: string, values: ReadonlyArray<readonly [string, string | number]>): string {
  let out = text;
  for (const [placeholder, value] of values) {
    out = out.replace(placeholder, () => String(value));
  }
  return out;
}

export interface I18n {
  t: (key: string) => string;
  language: Language;
}

// The hook views use: `t` is `translate` bound to the active language, and the
// caller re-renders whenever the settings store's language changes.
export function useI18n(): I18n {
  const language = useSettingsStore((s) => s.language);
  const t = useCallback((key: string) => translate(key, language), [language]);
  return { t, language };
}
