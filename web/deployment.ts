// Deployment values shared with the native host (one file for both halves).
import deployment from "../config/deployment.json";

export default deployment;
export const VENDOR_WEB_ORIGIN = `https://${deployment.vendorWebHost}`;
export const VENDOR_API_ORIGIN = `https://${deployment.vendorApiHost}`;
