// Secrets kept in the operating system's credential store.

// Writes a secret (an empty value deletes it). Never rejects: a failure is
// logged. Not wired to the native store yet.
export async function persistCredential(_key: string, _value: string): Promise<void> {}
