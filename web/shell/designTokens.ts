import { webBaseUrl } from "../auth/urls";
import { invoke } from "../platform/invoke";

// Colour tokens the vendor serves to restyle the app without a release. Each
// token `zumi-<name>` overrides the custom property `--color-zumi-<name>`.

export interface DesignTokenCache {
  tokens: Record<string, unknown>;
  etag: string | null;
  fetchedAtMs: number;
}

interface ApiResponse {
  status: number;
  body: string;
  headers: Record<string, string>;
}

export const CACHE_MAX_AGE_MS = 900_000;
export const FOCUS_CHECK_GAP_MS = 300_000;

const TOKEN_NAME = /^zumi(-[a-z0-9]+){1,3}$/;

let cache: DesignTokenCache | null = null;
let lastFocusCheckMs = 0;

export function isDesignTokenName(name: string): boolean {
  return TOKEN_NAME.test(name);
}

export function currentDesignTokenCache(): DesignTokenCache | null {
  return cache;
}

// Forgets the cache and the last focus check (a page reload does the same).
export function resetDesignTokens(): void {
  cache = null;
  lastFocusCheckMs = 0;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Asks the vendor for the tokens, revalidating the cached copy by its entity
// tag. Any failure keeps the current cache (which may be none).
export async function fetchDesignTokens(): Promise<DesignTokenCache | null> {
  const current = cache;
  const headers: Record<string, string> = { Accept: "application/json" };
  if (current?.etag) headers["If-None-Match"] = current.etag;
  let res: ApiResponse;
  try {
    res = await invoke<ApiResponse>("http_request", {
      req: { url: `${webBaseUrl()}/api/design-tokens?app=zsw`, method: "GET", headers, body: null },
    });
  } catch (e) {
    console.warn("[designTokens] fetch error:", e);
    return current;
  }
  if (res.status === 304 && current) return { ...current, fetchedAtMs: Date.now() };
  if (res.status === 404) return current;
  if (res.status !== 200) {
    console.warn("[designTokens] /api/design-tokens returned " + res.status);
    return current;
  }
  try {
    const body: unknown = JSON.parse(res.body);
    const map = isRecord(body) && isRecord(body.tokens) ? body.tokens : body;
    if (!isRecord(map)) throw new Error("token map is not an object");
    return { tokens: map, etag: res.headers?.etag ?? null, fetchedAtMs: Date.now() };
  } catch (e) {
    console.warn("[designTokens] parse error:", e);
    return current;
  }
}

// Sets each well-named, non-empty token on the root element's own style, over
// the built-in value. Other entries are ignored.
export function applyDesignTokens(tokens: Record<string, unknown>): void {
  const style = document.documentElement.style;
  for (const [name, value] of Object.entries(tokens)) {
    if (typeof value !== "string" || value === "" || !isDesignTokenName(name)) continue;
    style.setProperty(`--color-${name}`, value);
  }
}

export async function bootstrapDesignTokens(): Promise<void> {
  const fetched = await fetchDesignTokens();
  if (!fetched) return;
  cache = fetched;
  applyDesignTokens(fetched.tokens);
}

// Refreshes the tokens on window focus: at most one check per five minutes,
// and only when the cache is missing or older than fifteen minutes.
export function installDesignTokensFocusSync(): () => void {
  const onFocus = () => {
    const now = Date.now();
    if (now - lastFocusCheckMs < FOCUS_CHECK_GAP_MS) return;
    lastFocusCheckMs = now;
    if (cache && now - cache.fetchedAtMs < CACHE_MAX_AGE_MS) return;
    void bootstrapDesignTokens();
  };
  window.addEventListener("focus", onFocus);
  return () => window.removeEventListener("focus", onFocus);
}
