// Shown until the start-up sync has ended. English only: the text tables may
// not be settled yet.
export function Splash() {
  return (
    <div className="flex h-screen w-screen items-center justify-center bg-zumi-light-bg dark:bg-zumi-dark-bg">
      <div className="flex flex-col items-center gap-3">
        <div className="flex h-8 w-8 animate-pulse items-center justify-center rounded-lg bg-zumi-accent">
          <span className="font-bold text-white">Z</span>
        </div>
        <p className="text-sm text-zumi-light-muted dark:text-zumi-dark-muted">Loading...</p>
      </div>
    </div>
  );
}
