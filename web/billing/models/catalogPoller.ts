// Watches the catalog version and the allowed-model set. Not wired yet.

export function startCatalogVersionPolling(): void {}

export function stopCatalogVersionPolling(): void {}
