// The durable outbox of changes waiting for the vendor. Not wired yet.

// Starts draining the outbox (once per window).
export function startOutboxWorker(): void {}
