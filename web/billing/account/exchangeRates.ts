// The vendor's USD exchange rates. Not wired yet.

export async function fetchExchangeRates(): Promise<void> {}
