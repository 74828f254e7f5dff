// The one object of asynchronous operations through which every screen reads
// and changes the state; each area of the clinic lives in its own module.
export const ClinicApi = {};

export type ClinicApiType = typeof ClinicApi;
