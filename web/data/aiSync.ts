// Two-way conversation sync with the vendor. Not wired yet.

// Pulls the conversations changed since the stored cursor; true when a local
// row was written or deleted.
export async function pullDelta(): Promise<boolean> {
  return false;
}
