// Sign-in session: tokens, silent renew, identity, profile and gateway key.
// The session itself is not wired yet: every entry point answers as if no one
// has signed in on this machine.

export interface UserProfile {
  creditBalance: number;
  bonusRemainingUsd?: number;
  totalAvailableUsd?: number;
  usdToNokRate?: number;
  email?: string | null;
  name?: string | null;
  preferredLanguage?: "en" | "nb" | null;
  preferredCurrency?: "auto" | "usd" | "nok" | "sek" | "dkk" | "eur" | null;
  isAgent?: boolean;
  ownAgentCode?: string | null;
  agentApplicationStatus?: "none" | "pending" | "approved" | "rejected";
  enterpriseDiscountPct?: number | null;
  enterpriseDiscountReason?: string | null;
  enterpriseDiscountSetAt?: string | null;
  firstPurchaseAt?: string | null;
  lowBalanceLevel?: "ok" | "warn" | "critical" | "empty" | null;
}

// True when an access token is stored.
export async function isAuthenticated(): Promise<boolean> {
  return false;
}

export function startSilentRenewTimer(): void {}

export function stopSilentRenewTimer(): void {}

// Re-keys the local rows when the id token names another user.
export async function syncUserIdFromIdToken(): Promise<void> {}

// The gateway key, or null without an access token or on failure.
export async function fetchZumiKey(_issue?: boolean): Promise<string | null> {
  return null;
}

// The signed-in user's profile, or null on any failure.
export async function fetchProfile(): Promise<UserProfile | null> {
  return null;
}
