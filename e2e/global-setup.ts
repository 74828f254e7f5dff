import { resolve } from "node:path";
import type { TestProject } from "vitest/node";
import { serveDist } from "./static-server";

declare module "vitest" {
  export interface ProvidedContext {
    baseUrl: string;
  }
}

export default async function setup(project: TestProject) {
  const { server, url } = await serveDist(resolve(import.meta.dirname, "../dist"));
  project.provide("baseUrl", url);
  return () => new Promise<void>((done) => server.close(() => done()));
}
