import { VENDOR_WEB_ORIGIN } from "../deployment";
import { useSettingsStore } from "./settingsStore";

// The scheme and host of `authUrl`, without a trailing slash; the vendor web
// origin when `authUrl` is empty or does not parse.
export function webBaseUrl(authUrl: string = useSettingsStore.getState().authUrl): string {
  if (!authUrl) return VENDOR_WEB_ORIGIN;
  try {
    const url = new URL(authUrl);
    if (!url.host) return VENDOR_WEB_ORIGIN;
    return `${url.protocol}//${url.host}`;
  } catch {
    return VENDOR_WEB_ORIGIN;
  }
}
