// The slot above the routes for the vendor reachability notice; it shows
// nothing yet.
export function ReachabilityBanner() {
  return null;
}
