// Desktop notice when the balance level rises. Not wired yet.

export function useLowBalanceToast(): void {}
