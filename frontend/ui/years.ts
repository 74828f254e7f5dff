// The years a date field reports, spread into `DateInput` (`<DateInput {...PLANNING_YEARS} />`).

/** Appointments, next visits, expiry dates, purchase orders. */
export const PLANNING_YEARS = { minYear: 2025, maxYear: 2060 } as const;

/** Birth dates. */
export const BIRTH_YEARS = { minYear: 1900, maxYear: 2060 } as const;

/** The practice's authorisation date. */
export const AUTHORISATION_YEARS = { minYear: 1950, maxYear: 2060 } as const;
