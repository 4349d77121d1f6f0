// The window's local database. Not wired yet.

// The text value of a settings key, or null.
export async function loadSetting(_key: string): Promise<string | null> {
  return null;
}
